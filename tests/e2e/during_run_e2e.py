"""A run on a real X display: a handler that holds the program. Every
picture command pressed during a drift run (Ctrl+S, Ctrl+C, Ctrl+P, F2, F3,
the context menu) is dropped, and the save dialog then works through its
keys; a close request ends orrery at speed 10 and drift within 0.2 s, with
status 0; the pointer shows the program busy during a long run and is back
after it; a window that covered the whole form mid-run leaves the form's
buttons, slider and background as they were."""
import os
import shutil
import subprocess
import sys
import time

import drift_e2e
import orrery_e2e
from e2elib import Session, check, program, twips, wait_exit
from picture_e2e import mapped_windows, save_through_dialog

MAGENTA = (255, 0, 255)
# What the user does during the run, as xdotool does it.
COMMANDS = (("Ctrl+S", ("key", "ctrl+s")), ("Ctrl+C", ("key", "ctrl+c")), ("Ctrl+P", ("key", "ctrl+p")),
            ("F2", ("key", "F2")), ("F3", ("key", "F3")), ("the Menu key", ("key", "Menu")),
            ("a right click", ("click", "3")))


def clipboard_targets(s):
    """What the clipboard offers, read by another program; None without xclip."""
    if not shutil.which("xclip"):
        return None
    r = subprocess.run(["xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"], env=s.env,
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=10)
    return r.stdout.decode(errors="replace").split() if r.returncode == 0 else []


def drift_run(s, form, during=None):
    """Clicks "Пуск" with the pointer then put over the picture, waits for a
    ring, does `during`, and returns when the run is over."""
    s.click_control(form, *drift_e2e.START)
    s.xdotool("mousemove", "--window", form, drift_e2e.LEFT + 40, drift_e2e.TOP + 40)
    started = time.time()
    while drift_e2e.ring_place(s.screenshot(form)) is None:
        check(time.time() - started < 30, "no ring seen during the run")
    if during:
        during()


def commands_dropped():
    with Session() as s:
        home = os.path.join(s.tmp, "home")
        os.makedirs(os.path.join(home, "Pictures"))
        s.env["HOME"] = home
        proc, form = s.open("drift")
        s.focus(form)
        picture = lambda shot: shot.region(drift_e2e.LEFT, drift_e2e.TOP, drift_e2e.LEFT + drift_e2e.WIDTH,
                                           drift_e2e.TOP + drift_e2e.HEIGHT)
        s.idle(proc)
        drift_run(s, form)
        s.idle(proc, quiet=0.5)
        windows, after_run = mapped_windows(s), picture(s.screenshot(form))
        clipboard = clipboard_targets(s)
        for name, action in COMMANDS:
            drift_run(s, form, lambda: s.xdotool(*action))
            check(s.idle(proc, quiet=0.5, timeout=20, must=False),
                  "%s during the run: the program is not back in its event loop 20 s later; windows %s"
                  % (name, mapped_windows(s)))
            check(mapped_windows(s) == windows, "%s during the run opened a window once it was over: %s"
                  % (name, mapped_windows(s)))
            check(picture(s.screenshot(form)) == after_run, "%s during the run changed the picture" % name)
            check(clipboard_targets(s) == clipboard, "%s during the run put something on the clipboard" % name)
            print("%s during the run: dropped" % name)

        # After the runs the save dialog comes up and takes its keys.
        s.xdotool("mousemove", "--window", form, drift_e2e.LEFT + 40, drift_e2e.TOP + 40)
        s.key("ctrl+s")
        dialog = s.window("Сохранить рисунок", 10)
        check(s.has_focus(dialog), "the save dialog takes the keyboard")
        s.key("Escape")
        check(s.window_gone("Сохранить рисунок", 10), "Escape closes the save dialog")
        s.idle(proc)
        s.focus(form)
        path = os.path.join(home, "after-runs.png")
        save_through_dialog(s, proc, path)
        check(open(path, "rb").read(8) == b"\x89PNG\r\n\x1a\n", "the dialog saved a PNG")
        print("the save dialog after the runs: Escape closes it, a typed name and Enter save")
        s.idle(proc)
        s.click_control(form, *drift_e2e.EXIT)
        check(wait_exit(proc) == 0, "Выход ends the program")


def closes_at_once(s, proc, form, name, must=True):
    """A close request in the middle of a run: the program ends within 0.2 s.
    With must=False a late end is returned as False instead of failing."""
    s.request_close(form)
    asked = time.time()
    while proc.poll() is None and time.time() - asked < 20:
        time.sleep(0.002)
    took = time.time() - asked
    code = wait_exit(proc, 1)
    print("%s: a close request during the run ended the program after %.3f s, status %r" % (name, took, code))
    check(code == 0, "%s: the close request ends the program with status 0, not %r" % (name, code))
    check(s.window_gone(program(name).window, 2), "%s: no window is left" % name)
    if not must and took >= 0.2:
        return False
    check(took < 0.2, "%s: the program ended %.2f s after the close request, not within 0.2 s" % (name, took))
    return True


def outside(shot, box):
    """The screenshot's pixels outside box (left, top, right, bottom)."""
    left, top, right, bottom = box
    return b"".join(shot.region(0, y, shot.width, y + 1) if y < top or y >= bottom else
                    shot.region(0, y, left, y + 1) + shot.region(right, y, shot.width, y + 1)
                    for y in range(shot.height))


def orrery_runs():
    picture = orrery_e2e.Picture()
    frame = (twips(480), twips(120), twips(480 + 2895), twips(120 + 2775))  # picAnim with its border
    with Session() as s:
        proc, form = s.open("orrery")
        s.idle(proc)
        # The pointer over the form's background, away from every control.
        s.xdotool("mousemove", "--window", form, twips(4200), twips(600))
        s.idle(proc)
        usual = s.pointer_image()

        # Speed 1, a run of a few seconds: busy in it, usual again after it.
        orrery_e2e.set_speed_one(s, proc, form)
        s.click_control(form, *orrery_e2e.START)
        clicked = time.time()
        s.xdotool("mousemove", "--window", form, twips(4200), twips(600))
        while picture.earth_angle(s.screenshot(form)) is None or time.time() - clicked < 0.8:
            check(time.time() - clicked < 60, "the run did not start")
        busy = s.pointer_image()
        _, took, _ = orrery_e2e.watch_run(s, proc, form, picture, 600)
        s.idle(proc)
        # Covered after the run, the form comes back with the run's last
        # picture. (The pointer's moves during the run were dropped: Qt
        # learns where it is, over which button, at its next move.)
        s.xdotool("mousemove", "--window", form, twips(4200), twips(700))
        s.idle(proc)
        final = s.screenshot(form)
        x, y, w, h = s.geometry(form)
        s.cover(x, y, w, h, MAGENTA)()
        shot = s.steady_screenshot(form, lambda shot: shot.data == final.data, timeout=5)
        check(picture.is_final(shot) and shot.data == final.data,
              "covered after the run, the form does not come back as the run left it")
        if usual is None:
            print("the busy pointer: not checked, no XFixes library here")
        else:
            check(busy != usual, "the pointer did not show the program busy during the run")
            check(s.pointer_image() == usual, "the pointer is not the usual one again after the run")
            print("the pointer: busy during the run (%.1f s more of it seen), the usual one after it" % took)

        # Speed 10: a run of twenty seconds or so.
        s.click_control(form, *orrery_e2e.SLIDER)
        s.key("End")
        s.click_control(form, *orrery_e2e.SPEED)
        s.idle(proc)
        s.click_control(form, *orrery_e2e.START)
        started = time.time()
        while picture.earth_angle(s.screenshot(form)) is None:
            check(time.time() - started < 60, "the run did not start")
        s.settle(0.3)
        before = outside(s.screenshot(form), frame)
        x, y, w, h = s.geometry(form)
        uncover = s.cover(x, y, w, h, MAGENTA)
        s.settle(0.3)
        uncover()
        shot = s.steady_screenshot(form, lambda shot: outside(shot, frame) == before, timeout=3)
        # One shot may fall between the Earth's erasing and its drawing (more
        # often under a sanitizer): the run goes on if a few shots see it.
        running = picture.earth_angle(shot) is not None
        for _ in range(20):
            if running or proc.poll() is not None:
                break
            running = picture.earth_angle(s.screenshot(form)) is not None
        check(proc.poll() is None and running, "the run is over: too late to see")
        check(shot.count(MAGENTA) == 0, "%d pixels of the covering window are left on the form" % shot.count(MAGENTA))
        check(outside(shot, frame) == before, "the form around the picture is not as it was before it was covered")
        print("covered mid-run and uncovered: the buttons, the slider and the background as they were")
        closes_at_once(s, proc, form, "orrery")


def drift_closes():
    # drift's whole run is under a second, so what tells the next drawing
    # call from the end of the run is a fraction of it; on a loaded machine
    # one program's end can take that long by itself. Three tries: a run time
    # that waits for the end of the run misses all of them.
    for attempt in range(3):
        with Session() as s:
            proc, form = s.open("drift")
            s.idle(proc)
            ended = []
            drift_run(s, form, lambda: ended.append(closes_at_once(s, proc, form, "drift", must=attempt == 2)))
            if ended[0]:
                return


def main():
    commands_dropped()
    orrery_runs()
    drift_closes()
    print("during run e2e: passed")


if __name__ == "__main__":
    sys.exit(main())
