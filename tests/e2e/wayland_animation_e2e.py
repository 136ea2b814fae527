"""The animations on Wayland: a private weston on its headless back end, the
programs on Qt's wayland platform, buttons pressed through the accessibility
bus, weston's screenshots taken while a handler runs. Every figure must be on
the output when its drawing call returns: drift's ring is seen at each of its
21 places in turn (the first drawn just before its long pause), and the
orrery's Earth at successive places on its orbit.

Skips (exit 77) where weston, its screenshooter, the D-Bus tools or Qt's
wayland plugin are missing, or the compositor or the buses do not come up."""
import math
import os
import signal
import sys
import time

import drift_e2e
from e2elib import check, idle, main_thread, poll_syscalls, twips, wait_exit
from waylandlib import Accessibility, Weston, output, start

BLACK = (0, 0, 0)
BLUE = (0, 0, 255)
CYAN = (0, 255, 255)


def box(shot, rgb):
    """(left, top, right, bottom) of the pixels of this colour, None without any."""
    points = shot.positions(rgb, 0, 0, shot.width, shot.height)
    if not points:
        return None
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


def solid_box(shot, rgb, width):
    """box() of the rows where this colour covers at least half the width:
    a picture, without the captions of the buttons around it."""
    points = shot.positions(rgb, 0, 0, shot.width, shot.height)
    rows = {}
    for x, y in points:
        rows.setdefault(y, []).append(x)
    rows = {y: xs for y, xs in rows.items() if len(xs) >= width // 2}
    if not rows:
        return None
    return (min(min(xs) for xs in rows.values()), min(rows), max(max(xs) for xs in rows.values()), max(rows))


def picture(weston, rgb, width, height, timeout=20):
    """The top left pixel of the picture box, a rectangle of this colour and
    size, once the compositor shows it whole."""
    deadline = time.time() + timeout
    while True:
        found = solid_box(weston.screenshot(), rgb, width)
        if found and (found[2] - found[0] + 1, found[3] - found[1] + 1) == (width, height):
            return found[0], found[1]
        check(time.time() < deadline, "no %dx%d picture of colour %s on the output (found %s)" % (width, height, rgb, found))
        time.sleep(0.2)


def stopped(proc):
    """Whether the program is held by SIGSTOP now."""
    with open("/proc/%d/stat" % proc.pid) as f:
        return f.read().rsplit(")", 1)[1].split()[0] == "T"


def during_run(weston, proc, button, a11y, step, most=None, limit=300):
    """Presses the button and lets the program run step seconds at a time,
    held still (SIGSTOP) for a screenshot after each, until it is back in
    its event loop: the screenshot files, in order. Held, the program
    commits nothing more, so each shot shows what it had committed by then;
    the pace of the shots does not depend on the machine's load. After most
    shots the run goes on unwatched."""
    a11y.press(button)
    shots, quiet, last = [], 0, None
    started = time.time()
    waits = poll_syscalls(proc)
    try:
        while time.time() - started < limit:
            time.sleep(step)
            state = main_thread(proc, waits)
            check(state is not None, "the program ended during its run")
            if most is not None and len(shots) >= most:
                return shots  # the caller ends the program
            os.kill(proc.pid, signal.SIGSTOP)
            while not stopped(proc):
                if proc.poll() is not None:
                    raise AssertionError("the program ended during its run (exit %r): %s"
                                         % (proc.returncode, output(proc)[-2000:]))
                time.sleep(0.001)
            shots.append(weston.snap())
            os.kill(proc.pid, signal.SIGCONT)
            # Asleep in its event loop for half a second of its running time
            # (waking from the stop costs it a little): done.
            quiet = quiet + 1 if state[0] and last is not None and state[1] - last < 0.002 else 0
            last = state[1]
            if quiet * step >= 0.5:
                return shots
    finally:
        os.kill(proc.pid, signal.SIGCONT)
    raise AssertionError("the run did not end within %d s" % limit)


def drift(weston, a11y):
    proc, button = start(weston, a11y, "drift", "Пуск")
    try:
        # The picture box's inside is exactly drift's picture: a sub-surface
        # of its own, if misplaced, would widen the black.
        left, top = picture(weston, BLACK, drift_e2e.WIDTH, drift_e2e.HEIGHT)
        idle(proc)
        places = []
        for path in during_run(weston, proc, button, a11y, 0.02):
            place = drift_e2e.ring_place(weston.read(path), left, top)
            if place is not None and (not places or places[-1] != place):
                places.append(place)
        print("drift: ring places seen on Wayland:", places)
        check(places[:1] == [-10], "the first ring, drawn just before its pause, was not seen first: %s" % places)
        check(places == list(range(-10, 11)), "the ring was not seen at each of its 21 places in order: %s" % places)
        a11y.press(a11y.find("Выход", "push button", lambda: proc.poll() is None))
        check(wait_exit(proc) == 0, "«Выход» ends drift")
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


def orrery(weston, a11y):
    proc, button = start(weston, a11y, "orrery", "Пуск")
    try:
        width, height = twips(2895) - 4, twips(2775) - 4  # inside the sunken frame
        left, top = picture(weston, BLUE, width, height)
        # At speed 0 the Earth stands only microseconds between its drawing
        # and its eraser; at 10 each stands about a millisecond.
        alive = lambda: proc.poll() is None
        a11y.call(a11y.bus, *a11y.find("", "slider", alive), "org.freedesktop.DBus.Properties.Set",
                  "org.a11y.atspi.Value", "CurrentValue", "<10.0>")
        a11y.press(a11y.find("Скорость вращения", "push button", alive))
        idle(proc)
        ux, uy = width / 20.0, height / 20.0
        places = []
        # Under a sanitizer the Earth is erased during more of its time: more shots.
        shots = 60 if os.environ.get("DRAWING_SANITIZED") else 30
        for path in during_run(weston, proc, button, a11y, 0.01, most=shots):
            shot = weston.read(path)
            earth = box(shot, CYAN)
            if earth is None:
                continue  # erased just then
            x0, y0, x1, y1 = earth
            check(x1 - x0 <= 2 * ux + 3 and y1 - y0 <= 2 * uy + 3,
                  "more than one Earth on the output: cyan over %s" % (earth,))
            # The Earth's centre in user units: on the orbit of radius 8.
            cx = ((x0 + x1 + 1) / 2.0 - left) / ux - 10
            cy = 10 - ((y0 + y1 + 1) / 2.0 - top) / uy
            check(abs(math.hypot(cx, cy) - 8) <= 0.6, "the Earth at (%.1f, %.1f) is off its orbit" % (cx, cy))
            places.append((round(cx, 1), round(cy, 1)))
        print("orrery: %d Earths seen on Wayland, %d places" % (len(places), len(set(places))))
        check(len(places) >= 20 and len(set(places)) >= 10, "the Earth was not seen at successive places: %s" % places)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


def main():
    weston = Weston()
    a11y = None
    try:
        a11y = Accessibility(weston.env, weston.dir)
        drift(weston, a11y)
        orrery(weston, a11y)
    finally:
        if a11y:
            a11y.close()
        weston.close()
    print("wayland animation e2e: passed")


if __name__ == "__main__":
    sys.exit(main())
