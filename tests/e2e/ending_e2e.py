"""How the real programs end when the world ends them: the X server killed
while an input box is open, while the program idles, and in the middle of an
orrery run; the Wayland compositor killed; SIGTERM and SIGINT at those
moments. Each time the process is
gone within a second, with a status of its own (no signal, no crash), says
at most its one line on stderr, and under the sanitizer build no sanitizer
has anything to report."""
import os
import signal
import subprocess
import sys
import time

import e2elib
from e2elib import Session, check, output, wait_exit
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


def main():
    lost = "%s: связь с дисплеем потеряна, программа завершена"
    for name, start, program in (("an input box open", at_input_box, "easel"), ("idle", idle, "easel"),
                                 ("an orrery run", in_orrery_run, "orrery")):
        with Session() as s:
            proc = start(s)
            s.xvfb.kill()
            s.xvfb.wait()
            ends(proc, "the X server killed with " + name, 1, lost % program)

    # Wayland, where weston's headless back end runs.
    try:
        from waylandlib import Weston
        weston = Weston()
    except SystemExit:
        print("the Wayland compositor: skipped, no headless weston here")
    else:
        try:
            env = dict(weston.env, QT_QPA_PLATFORM="wayland")
            log = os.path.join(weston.dir, "easel.out")
            with open(log, "wb") as out:
                proc = subprocess.Popen([os.path.join(e2elib.BIN, "easel")], env=env, stdin=subprocess.DEVNULL,
                                        stdout=out, stderr=subprocess.STDOUT)
            proc.log = log
            time.sleep(3)  # no window can be seen from here: it had time to come up and settle
            check(proc.poll() is None, "easel did not start on Wayland")
            os.killpg(weston.proc.pid, signal.SIGKILL)
            weston.proc.wait()
            ends(proc, "the Wayland compositor killed", 1, lost % "easel")
        finally:
            weston.close()

    for sig, name, start in ((signal.SIGTERM, "idle", idle), (signal.SIGINT, "an input box open", at_input_box),
                             (signal.SIGTERM, "an orrery run", in_orrery_run)):
        with Session() as s:
            proc = start(s)
            proc.send_signal(sig)
            ends(proc, "%s with %s" % (signal.Signals(sig).name, name), 128 + sig)
    print("ending e2e: passed")


if __name__ == "__main__":
    sys.exit(main())
