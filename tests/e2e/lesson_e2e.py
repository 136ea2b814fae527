"""The listing beside the picture, on a real X display. Домики: the readout
over a roof pixel names the roof's line; F4 opens «Текст программы —
Домики» beside the form; F5 before «Домики» holds the handler at its first
line, each F10 draws one more line while the listing names the house
procedure's Line about to draw, and F5 lets the rest through. orrery: F5
pauses a run (the picture stands, the program uses no processor time), F5
goes on and the run ends with the picture of an unpaused run; × while paused
ends the program with status 0 within a second."""
import re
import sys
import time

import orrery_e2e
from accessibility import PAIR, Accessibility, _string
from e2elib import Session, check, twips, wait_exit
from houses_e2e import BLACK, to_pixel

LISTING = "Текст программы — Домики"


# Where the listing's status is not: its tabs and their texts hold most of
# its accessible objects, and each costs a few calls to read.
SKIPPED = {"page tab list", "page tab", "text", "scroll bar", "push button", "check box"}


def texts_of(a11y, app):
    """The names in the application's windows, the listing's tabs skipped."""
    apps = a11y._call("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root", "org.a11y.atspi.Accessible.GetChildren")
    out = []

    def walk(dest, path, depth):
        role = _string(a11y._call(dest, path, "org.a11y.atspi.Accessible.GetRoleName"))
        out.append(_string(a11y._call(dest, path, "org.freedesktop.DBus.Properties.Get", "org.a11y.atspi.Accessible",
                                      "Name")))
        if depth > 0 and role not in SKIPPED:
            for d, p in PAIR.findall(a11y._call(dest, path, "org.a11y.atspi.Accessible.GetChildren")):
                walk(d, p, depth - 1)

    for dest, path in PAIR.findall(apps):
        name = _string(a11y._call(dest, path, "org.freedesktop.DBus.Properties.Get", "org.a11y.atspi.Accessible",
                                  "Name"))
        if name == app:
            for d, p in PAIR.findall(a11y._call(dest, path, "org.a11y.atspi.Accessible.GetChildren")):
                walk(d, p, 5)
    return out


def wait_text(a11y, app, pattern, what, timeout=20):
    """The first text of the application's windows matching pattern."""
    deadline = time.time() + timeout
    while True:
        texts = texts_of(a11y, app)
        found = next((t for t in texts if re.search(pattern, t)), None)
        if found is not None:
            return found
        check(time.time() < deadline, "%s: no text like %r among %s" % (what, pattern, texts))
        time.sleep(0.2)


def ink(shot, origin, width, height):
    """Black pixels of a house form's picture, left of its buttons."""
    x, y = origin
    return shot.count(BLACK, x, y, x + width, y + height)


def houses(s, a11y):
    proc, f1 = s.open("houses")
    s.xdotool("windowmove", "--sync", f1, 0, 560)  # out of the way of Form2, which opens at (0, 0)
    x1, y1, w1, h1 = s.geometry(f1)
    s.idle(proc)

    # With the readout on (F3), «Крыша»: the readout over the roof's left
    # slope names the slope's line.
    s.focus(f1)
    s.xdotool("mousemove", "--window", f1, 20, 20)
    s.key("F3")
    s.idle(proc)
    s.click_control(f1, 6600, 960, 2295, 495)  # "Крыша"
    s.idle(proc)
    shot = s.steady_screenshot()
    px, py = to_pixel(70, 125, w1, h1)
    slope = next(((px, py + d) for d in range(-3, 4) if shot.pixel(x1 + px, y1 + py + d) == BLACK), None)
    check(slope is not None, "no slope pixel near (70, 125)")
    s.xdotool("mousemove", "--window", f1, *slope)
    reading = wait_text(a11y, "Домики", r"^x = ", "the readout over the slope")
    check(re.fullmatch(r"x = \d+; y = \d+ — строка 31, form1\.cpp", reading), "the readout says %r" % reading)
    print("readout over the roof: %s" % reading)
    s.focus(f1)
    s.key("F3")

    # The second form, its listing beside it.
    s.click_control(f1, 6600, 1800, 2295, 495)  # "Показать вторую форму"
    f2 = s.window("Form2")
    s.idle(proc)
    check(s.has_focus(f2), "Form2 takes the keyboard")
    s.key("F4")
    listing = s.window(LISTING)
    x2, y2, w2, h2 = s.geometry(f2)
    lx, ly, _, _ = s.geometry(listing)
    check(lx >= x2 + w2 and ly == y2, "the listing at (%d, %d) is not beside Form2 at %s" % (lx, ly, (x2, y2, w2, h2)))
    s.focus(f2)
    picture = (twips(6300), twips(5280))

    # F5, then «Домики»: held before the first line of the first house.
    s.key("F5")
    s.idle(proc)
    s.click_control(f2, 6360, 5280, 2655, 615)  # "Домики"
    wait_text(a11y, "Домики", r"^Пауза перед: строка 46, form1\.cpp$", "held at the first figure")
    before = ink(s.steady_screenshot(), (x2, y2), *picture)
    # The roof's base (line 47) lies on the wall's top edge: it adds no pixel.
    for k, (drawn, line) in enumerate(((46, 47), (47, 48), (48, 49), (49, 46), (46, 47)), 1):
        s.key("F10")
        status = wait_text(a11y, "Домики", r"^Пауза перед: строка %d, form1\.cpp$" % line, "after step %d" % k)
        now = ink(s.steady_screenshot(), (x2, y2), *picture)
        check(now > before or (drawn == 47 and now == before),
              "step %d drew line %d: %d black pixels, %d before" % (k, drawn, now, before))
        print("step %d: %d black pixels; %s" % (k, now, status))
        before = now
    s.key("F5")
    ridge = to_pixel(240, 165, w2, h2)
    shot = s.steady_screenshot(ready=lambda shot: shot.pixel(x2 + ridge[0], y2 + ridge[1] + 1) == BLACK
                               or shot.pixel(x2 + ridge[0], y2 + ridge[1]) == BLACK)
    last = wait_text(a11y, "Домики", r"^Последняя фигура: строка 49, form1\.cpp$", "after the run")
    print("F5: the run went on; %s" % last)
    s.request_close(f1)
    s.request_close(f2)  # the last form: the program ends, its listing with it
    code = wait_exit(proc, 10)
    check(code == 0, "Домики ends with %r" % code)


def mid_run(s, form, picture):
    """Clicks «Пуск» and returns once the run has begun to change the picture."""
    s.click_control(form, *orrery_e2e.START)
    deadline = time.time() + 10
    while picture.is_final(s.screenshot(form)):
        check(time.time() < deadline, "the run does not begin")
        time.sleep(0.05)


def orrery(s):
    proc, form = s.open("orrery")
    picture = orrery_e2e.Picture()
    s.idle(proc)
    orrery_e2e.set_speed_one(s, proc, form)  # a run of a few seconds, to pause in its middle
    s.click_control(form, *orrery_e2e.START)
    s.idle(proc, timeout=120)
    unpaused = picture.pixels(s.steady_screenshot(form))
    check(picture.is_final(s.screenshot(form)), "an unpaused run ends with its last picture")

    # Paused mid-run: the picture stands and the program sleeps.
    mid_run(s, form, picture)
    s.key("F5")
    s.idle(proc)  # in the pause's own event loop
    shot = s.screenshot(form)
    # Held before any of a step's figures: right after the orbit, which runs
    # over the Sun, the Sun may be missing until the next call draws it.
    check(not picture.is_final(shot), "not paused mid-run: the picture is the run's last")
    cpu = s.cpu_seconds(proc)
    time.sleep(1.0)
    used = s.cpu_seconds(proc) - cpu
    check(picture.pixels(s.screenshot(form)) == picture.pixels(shot), "the picture moved while paused")
    check(used < 0.05, "the paused program used %.3f s of processor time in a second" % used)
    print("paused: the picture stands, %.4f s of processor time in a second" % used)
    s.key("F5")
    s.idle(proc, timeout=120)
    check(picture.pixels(s.steady_screenshot(form)) == unpaused, "the run went on to the picture of an unpaused run")
    print("F5 again: the run completed as an unpaused run does")

    # × while paused.
    mid_run(s, form, picture)
    s.key("F5")
    s.idle(proc)
    asked = time.time()
    s.request_close(form)
    code = wait_exit(proc, 5)
    took = time.time() - asked
    check(code == 0, "× while paused ends orrery with %r" % code)
    check(took < 1.0, "× while paused took %.2f s" % took)
    print("× while paused: status 0 after %.2f s" % took)


def main():
    with Session() as s, Accessibility(s) as a11y:
        houses(s, a11y)
    with Session() as s:
        orrery(s)
    print("lesson e2e: passed")


if __name__ == "__main__":
    sys.exit(main())
