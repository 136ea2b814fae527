"""Every program's first form on small screens and at projector scale: at
QT_SCALE_FACTOR 1, 1.5 and 2 on screens of 1024x768 and 800x600 it lies
wholly inside the screen, or, larger than the screen, starts at its top
left. A form whose stored place already lies inside keeps it. Once more on
1024x768 under openbox, where the window manager's frame (title bar and
borders) is what must fit. One X display a pass; the programs start on it
all at once, each window found by its process."""
import os
import shutil
import subprocess
import sys
import time

from e2elib import PROGRAMS, Session, built, check, program, twips

SCALES = ("1", "1.5", "2")
# The screens, and the window manager on each (None: none at all).
PASSES = ((1024, 768, None), (800, 600, None), (1024, 768, "openbox"))
# The forms that open at a stored place rather than where the desktop puts
# them: that place in twips, from their layout tables.
STORED = {"easel": (2910, 2400), "orrery": (4200, 2730)}


def window_of(s, proc, title, timeout=30):
    """The visible window of this process with exactly this title."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        out = s.xdotool("search", "--all", "--onlyvisible", "--pid", proc.pid, "--name", "^%s$" % title,
                        check=False).split()
        if out:
            return int(out[-1])
        check(proc.poll() is None, "the program ended with %r: %r" % (proc.returncode, s.output(proc)))
        time.sleep(0.1)
    raise TimeoutError("no window titled %r after %d s: %r" % (title, timeout, s.output(proc)))


def xwininfo(s, wid):
    return s.run("xwininfo", "-id", str(wid), "-tree") + s.run("xwininfo", "-id", str(wid))


def outer(s, wid):
    """(x, y, width, height) on the screen of the window, or of the frame a
    window manager put around it: its ancestor just below the root."""
    while True:
        info = xwininfo(s, wid)
        fields = {}
        for line in info.splitlines():
            key, _, value = line.strip().partition(":")
            fields.setdefault(key, value.strip())
        root, parent = fields["Root window id"].split()[0], fields["Parent window id"].split()[0]
        if parent == root:
            return tuple(int(fields[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width",
                                                  "Height"))
        wid = int(parent, 16)


def settled(s, wid, timeout=5):
    """The outer geometry once two looks 0.2 s apart agree: the window
    manager and the program may move the window a few times after it maps."""
    deadline = time.time() + timeout
    last = outer(s, wid)
    while time.time() < deadline:
        time.sleep(0.2)
        now = outer(s, wid)
        if now == last:
            return now
        last = now
    return last


def start_window_manager(s, name):
    """Starts the window manager on the session's display, with a
    configuration home of the session's own, and waits until it manages."""
    env = dict(s.env, XDG_CONFIG_HOME=os.path.join(s.tmp, "config"), HOME=s.tmp)
    wm = subprocess.Popen([name, "--sm-disable"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    s.procs.append(wm)
    deadline = time.time() + 10
    while "window id" not in s.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False):
        check(wm.poll() is None and time.time() < deadline, "%s did not start managing windows" % name)
        time.sleep(0.1)


def main():
    targets = [t for t in PROGRAMS if built(t)]
    if not targets:
        print("SKIP: no program is built")
        return 77
    faults = []
    for width, height, manager in PASSES:
        if manager and not shutil.which(manager):
            print("NOT RUN: the pass under %s, which is not installed (tools/packages-test.txt names it)" % manager)
            continue
        with Session(width, height) as s:
            if manager:
                start_window_manager(s, manager)
            started = [(t, scale, s.start(program(t).executable, env={"QT_SCALE_FACTOR": scale}))
                       for t in targets for scale in SCALES]
            for target, scale, proc in started:
                wid = window_of(s, proc, program(target).window)
                s.idle(proc)
                x, y, w, h = settled(s, wid)
                inside = x >= 0 and y >= 0 and x + w <= width and y + h <= height
                larger = w > width or h > height
                where = "%s at %s on %dx%d%s: %dx%d at (%d, %d)" % (
                    target, scale, width, height, " under " + manager if manager else "", w, h, x, y)
                print(where)
                if not (inside or (larger and (x, y) == (0, 0))):
                    faults.append(where + (", not at the top left" if larger else ", partly off the screen"))
                if target in STORED and scale == "1" and not manager:
                    kept = tuple(twips(v) for v in STORED[target])
                    if kept[0] + w <= width and kept[1] + h <= height and (x, y) != kept:
                        faults.append(where + ": moved from its stored place %s, which lies inside" % (kept,))
                proc.kill()
                proc.wait()
    for f in faults:
        print("FAIL:", f)
    check(not faults, "%d form(s) do not fit their screen" % len(faults))
    print("screen fit e2e: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
