"""How the real programs end when the world ends them: the X server killed
while an input box is open, while the save dialog, the print dialog or the
picture menu is open, while the program idles, and in the middle of an
orrery run; the Wayland compositor killed, idle and with the save or print
dialog open; SIGTERM and SIGINT at some of those moments. Each time the process is
gone within a second, with a status of its own (no signal, no crash), says
at most its one line on stderr, and under the sanitizer build no sanitizer
has anything to report."""
import os
import re
import signal
import subprocess
import sys
import time

import e2elib
from e2elib import Session, check, output, wait_exit
from easel_e2e import Picture as EaselPicture
from orrery_e2e import SLIDER, SPEED, START, Picture

EDITOR = "Графический редактор"
POINT = (120, 960, 1695, 495)  # easel's "Точка"
REPORTS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "Segmentation fault", "terminate called")


def at_input_box(s):
    proc = s.start("easel")
    wid = s.window(EDITOR)
    s.idle(proc)
    s.click_control(wid, *POINT)
    s.window("Координата X")
    s.idle(proc)
    return proc


def at_picture_dialog(key, title):
    """easel with a picture command's dialog open over it."""
    def start(s):
        proc = s.start("easel")
        wid = s.window(EDITOR)
        s.idle(proc)
        s.xdotool("mousemove", "--window", wid, *EaselPicture().at(50, 50))
        s.key(key)
        s.window(title)
        s.idle(proc)
        return proc
    return start


def at_picture_menu(s):
    """easel with the picture's menu open (a popup: a new mapped window)."""
    proc = s.start("easel")
    wid = s.window(EDITOR)
    s.idle(proc)
    s.xdotool("mousemove", "--window", wid, *EaselPicture().at(50, 50))
    before = viewable(s)
    s.xdotool("click", "3")
    deadline = time.time() + 10
    while not viewable(s) - before:
        check(time.time() < deadline, "no menu opened on the right click")
        time.sleep(0.1)
    s.idle(proc)
    return proc


def viewable(s):
    """The mapped top-level windows of the display."""
    out = s.run("xwininfo", "-root", "-children")
    ids = re.findall(r"^\s+(0x[0-9a-f]+) ", out, re.M)
    return {w for w in ids if "IsViewable" in s.run("xwininfo", "-id", w, check=False)}


def idle(s):
    proc = s.start("easel")
    s.window(EDITOR)
    s.idle(proc)
    return proc


def in_orrery_run(s):
    """orrery at speed 10, a run of some twenty seconds, seen under way."""
    proc = s.start("orrery")
    form = s.window("Анимация")
    s.idle(proc)
    s.click_control(form, *SLIDER)
    s.key("End")
    s.click_control(form, *SPEED)
    s.idle(proc)
    s.click_control(form, *START)
    picture, started = Picture(), time.time()
    while picture.earth_angle(s.screenshot(form)) is None:
        check(time.time() - started < 60, "the run did not start")
    return proc


def ends(proc, what, status, line=None):
    """Waits for the end after `what` happened; checks how it ended."""
    done = time.time()
    code = wait_exit(proc, timeout=10)
    took = time.time() - done
    out = output(proc)
    print("%s: status %r after %.2f s, output %r" % (what, code, took, out[-300:]))
    check(code is not None, "%s: the program is still running 10 s later" % what)
    check(code == status, "%s: status %r, not %r (a negative status is a signal)" % (what, code, status))
    check(took < 1.0, "%s: the program took %.2f s to end" % (what, took))
    for report in REPORTS:
        check(report not in out, "%s: %r in the output:\n%s" % (what, report, out))
    if line is not None:
        lines = [l for l in out.splitlines() if l.strip()]
        check(lines == [line], "%s: the output is not the one line %r:\n%s" % (what, line, out))


def on_wayland(name, command, title, line):
    """easel on a weston of its own, the picture command's dialog opened
    (none for None), then weston killed."""
    try:
        from waylandlib import Accessibility, Weston, start, tear_down
        weston = Weston()
    except SystemExit:
        print("the Wayland compositor killed with %s: skipped, no headless weston here" % name)
        return
    a11y = proc = None
    try:
        try:
            a11y = Accessibility(weston.env, weston.dir)
        except SystemExit:
            print("the Wayland compositor killed with %s: skipped, no accessibility bus here" % name)
            return
        proc, _ = start(weston, a11y, "easel", "Точка")
        proc.log = proc.output_path
        alive = lambda: proc.poll() is None
        if command:
            a11y.act(a11y.find("Рисунок", "canvas", alive), command)
            a11y.find(title, "dialog", alive, timeout=30)
        else:
            time.sleep(1)  # the form had time to settle
        check(alive(), "easel ended on Wayland before weston did: %s" % e2elib.output(proc))
        os.killpg(weston.proc.pid, signal.SIGKILL)
        weston.proc.wait()
        ends(proc, "the Wayland compositor killed with " + name, 1, line)
    finally:
        tear_down(proc, a11y, weston)


def main():
    lost = "%s: связь с дисплеем потеряна, программа завершена"
    for name, start, program in (("an input box open", at_input_box, "easel"), ("idle", idle, "easel"),
                                 ("the save dialog open", at_picture_dialog("ctrl+s", "Сохранить рисунок"), "easel"),
                                 ("the print dialog open", at_picture_dialog("ctrl+p", "Печать рисунка"), "easel"),
                                 ("the picture menu open", at_picture_menu, "easel"),
                                 ("an orrery run", in_orrery_run, "orrery")):
        with Session() as s:
            proc = start(s)
            s.xvfb.kill()
            s.xvfb.wait()
            ends(proc, "the X server killed with " + name, 1, lost % program)

    # Wayland, where weston's headless back end runs: idle, and with a
    # picture dialog open (asked for through the accessibility bus, as there
    # is no seat to press keys with). The picture menu cannot be opened
    # there: with no seat, Qt makes no Wayland popup at all.
    for name, command, title in (("idle", None, None), ("the save dialog open", "Сохранить рисунок…", "Сохранить рисунок"),
                                 ("the print dialog open", "Печать…", "Печать рисунка")):
        on_wayland(name, command, title, lost % "easel")

    for sig, name, start in ((signal.SIGTERM, "idle", idle), (signal.SIGINT, "an input box open", at_input_box),
                             (signal.SIGTERM, "the save dialog open", at_picture_dialog("ctrl+s", "Сохранить рисунок")),
                             (signal.SIGINT, "the picture menu open", at_picture_menu),
                             (signal.SIGTERM, "an orrery run", in_orrery_run)):
        with Session() as s:
            proc = start(s)
            proc.send_signal(sig)
            ends(proc, "%s with %s" % (signal.Signals(sig).name, name), 128 + sig)
    print("ending e2e: passed")


if __name__ == "__main__":
    sys.exit(main())
