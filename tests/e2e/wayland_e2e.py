"""Домики on Wayland: a private weston on its headless back end, the program
on Qt's wayland platform, its form with the title bar Qt draws on it (weston
draws none) and no EGL or Mesa in the process, "Стена" pressed and the wall
read back from weston's own screenshot, the picture saved through the real
save dialog, then "Выход". (Copying cannot be seen here: with no seat there
is no clipboard.)

The headless back end has no seat, so no keyboard or pointer can reach the
program. The buttons are pressed the way assistive technology presses them:
through the accessibility bus (AT-SPI over D-Bus), which Qt serves for every
widget. A private session bus starts the accessibility bus on demand.

Skips (exit 77) when weston, its screenshooter, the D-Bus tools or Qt's
wayland plugin are missing, or when the compositor or the buses do not come
up."""
import os
import re
import subprocess
import sys
import time

import e2elib
from e2elib import check, mapped_files, parse_ppm, skip, twips, wait_exit
from waylandlib import BACKGROUND, BLACK, Accessibility, Weston, start, tear_down


def inked(shot):
    return {(x, y) for y in range(shot.height) for x in range(shot.width) if shot.pixel(x, y) == BLACK}


def bounds(points):
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


# What only a graphics stack brings into the process: Mesa's EGL, its LLVM,
# Qt's EGL client buffer integration. The run time paints without them,
# through a buffer integration of its own.
GRAPHICS_STACK = ("libEGL_mesa", "libLLVM", "wayland-graphics-integration-client/")
OWN_BUFFERS = "wayland-graphics-integration-client/libdrawing-shm-buffers.so"


def graphics_stack_mapped(pid):
    return sorted(p for p in mapped_files(pid) if any(name in p for name in GRAPHICS_STACK) and OWN_BUFFERS not in p)


def check_title_bar(shot, window, h):
    """The rows of the window above its client area of height h are Qt's
    caption bar: the caption in its middle, the window's buttons, the close
    box last, at its right end. Their marks are darker than the bar."""
    bar = window[3] - window[1] + 1 - h
    check(bar >= 20, "the form has no title bar on Wayland: the window is %d rows high, its client area %d"
          % (window[3] - window[1] + 1, h))
    # Inside the frame's edge (a few pixels, darker too), which also runs
    # under the client area.
    marks = {(x, y) for y in range(window[1] + 4, window[1] + bar - 4) for x in range(window[0] + 4, window[2] - 3)
             if max(shot.pixel(x, y)) < 215}
    middle = (window[0] + window[2]) // 2
    check(any(abs(x - middle) < 60 for x, y in marks), "the title bar shows no caption in its middle")
    check(any(x > window[2] - 40 for x, y in marks), "the title bar has no close box at its right end")


def main():
    weston = Weston()
    a11y = proc = None
    try:
        a11y = Accessibility(weston.env, weston.dir)
        proc, wall_button = start(weston, a11y, "houses", "Стена")
        def alive():
            return proc.poll() is None

        # The form on the output: everything that is not the background, once
        # the compositor shows all of it and two screenshots in a row agree
        # (a busy machine shows the form a while after its buttons exist).
        w, h = twips(9135), twips(5805)
        deadline, last = time.time() + 20, None
        while True:
            before = weston.screenshot()
            window = bounds({(x, y) for y in range(0, before.height, 2) for x in range(0, before.width, 2)
                             if before.pixel(x, y) != BACKGROUND} or {(0, 0)})
            whole = window[2] - window[0] >= w - 2 and window[3] - window[1] >= h - 2
            if (whole and last == before.data) or time.time() > deadline:
                break
            last = before.data
            time.sleep(0.2)
        check_title_bar(before, window, h)
        check(window[2] - window[0] >= w - 2 and window[3] - window[1] >= h - 2,
              "the form on the output is %s, smaller than its client area %dx%d" % (window, w, h))
        stack = graphics_stack_mapped(proc.pid)
        check(not stack, "the program maps a graphics stack it never uses: %s" % ", ".join(stack))
        check(any(OWN_BUFFERS in p for p in mapped_files(proc.pid)),
              "the windows are not made of the run time's own buffers: %s is not loaded" % OWN_BUFFERS)
        captions = inked(before)  # the buttons' captions are black too

        # What "Стена" adds, once the output has settled (the button shows
        # itself pressed for a moment).
        a11y.press(wall_button)
        deadline = time.time() + 10
        wall, last = set(), None
        while time.time() < deadline:
            time.sleep(0.3)
            wall = inked(weston.screenshot()) - captions
            if wall and wall == last:
                break
            last = wall
        check(wall, "no wall on the output after «Стена»")

        # The wall: the outline of the pixels that (20, 100) and (220, 20) fall in.
        left, right = int(20 / 350.0 * w), int(220 / 350.0 * w)
        top, bottom = int(70 / 170.0 * h), int(150 / 170.0 * h)
        x0, y0, x1, y1 = bounds(wall)
        check((x1 - x0, y1 - y0) == (right - left, bottom - top),
              "the wall is %dx%d pixels, not %dx%d" % (x1 - x0 + 1, y1 - y0 + 1, right - left + 1, bottom - top + 1))
        check(window[0] <= x0 and x1 <= window[2] and window[1] <= y0 and y1 <= window[3], "the wall is inside the form")
        outline = {(x, y) for x in range(x0, x1 + 1) for y in (y0, y1)} | {(x, y) for y in range(y0, y1 + 1) for x in (x0, x1)}
        check(wall == outline, "the wall is not one box outline: %d pixels inked, %d on the outline"
              % (len(wall), len(wall & outline)))

        # The picture saved as the user would save it, through the form's
        # accessible surface and the real save dialog: what the form holds,
        # the wall, pixel for pixel as the output shows it.
        saved = os.path.join(weston.dir, "стена.png")
        a11y.act(a11y.find("Form1", "canvas", alive), "Сохранить рисунок…")
        dialog = a11y.find("Сохранить рисунок", "dialog", alive, timeout=30)
        fields = [r for r, name, role in a11y.descendants(dialog) if role == "text"]
        check(fields, "the save dialog has a field for the name")
        a11y.set_text(fields[-1], saved)
        save = [r for r, name, role in a11y.descendants(dialog) if role == "push button" and name == "Сохранить"]
        check(len(save) == 1, "the save dialog has one «Сохранить» button")
        a11y.press(save[0])
        deadline = time.time() + 20
        while not (os.path.exists(saved) and os.path.getsize(saved) > 0):
            check(time.time() < deadline, "the picture was not saved on Wayland")
            time.sleep(0.2)
        raw = subprocess.run(["convert", saved, "-depth", "8", "ppm:-"], check=True, stdout=subprocess.PIPE).stdout
        picture = parse_ppm(raw)
        check((picture.width, picture.height) == (w, h), "the saved picture is %dx%d, not the form's %dx%d"
              % (picture.width, picture.height, w, h))
        ink = inked(picture)
        dx, dy = x0 - bounds(ink)[0], y0 - bounds(ink)[1]
        check({(x + dx, y + dy) for x, y in ink} == wall, "the saved picture is the wall as the output shows it")
        print("saved on Wayland: the %dx%d picture with the wall" % (picture.width, picture.height))

        a11y.press(a11y.find("Выход", "push button", alive))
        code = wait_exit(proc)
        check(code == 0, "«Выход» ends the program on Wayland (exit code %r)" % code)
    finally:
        tear_down(proc, a11y, weston)
    print("wayland e2e: passed")


if __name__ == "__main__":
    sys.exit(main())
