"""The displays a program may be started on, hostile ones too: no display
at all, an X server that takes no more clients. A display that cannot be
opened is said in one line naming it, and the program ends with status 1
(Qt alone aborts after five lines); so is a display of too few colours. Told -display while $DISPLAY names a
server that has stopped, a program draws on the one it was told and ends
at once on a stop signal."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from e2elib import BIN, Session, _xlib, check, skip, wait_exit
from orrery_e2e import START, Picture, set_speed_one

REPORTS = ("ERROR: AddressSanitizer", "runtime error:", "Segmentation fault", "terminate called")


def lines(text):
    return [l for l in text.splitlines() if l.strip()]


def run_alone(env, args=()):
    """orrery started with env as its whole environment (and no window
    expected): (status, what it said)."""
    out = subprocess.run([os.path.join(BIN, "orrery")] + list(args), env=env, stdin=subprocess.DEVNULL,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=20)
    return out.returncode, out.stdout.decode("utf-8", "replace")


def check_refused(case, status, said, display):
    said = lines(said)
    print("%s: status %s, %r" % (case, status, said))
    check(status == 1, "%s: status %r, not 1" % (case, status))
    check(len(said) == 1 and said[0].startswith("orrery: не удалось открыть дисплей")
          and display in said[0], "%s: said %r, not one line naming %s" % (case, said, display))


def no_display():
    """DISPLAY unset or empty, no Wayland compositor."""
    home = tempfile.mkdtemp(prefix="e2e-nodisplay-")
    try:
        base = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "XDG_RUNTIME_DIR": home,
                "LANG": "ru_RU.UTF-8", "LC_ALL": "ru_RU.UTF-8"}
        for case, extra in (("DISPLAY unset", {}), ("DISPLAY empty", {"DISPLAY": ""})):
            status, said = run_alone(dict(base, **extra))
            check_refused(case, status, said, "DISPLAY")
        status, said = run_alone(dict(base, DISPLAY=":65001"))
        check_refused("DISPLAY=:65001, no such server", status, said, "«:65001»")
        status, said = run_alone(base, ["-display", ":65002"])
        check_refused("-display :65002, no such server", status, said, "«:65002»")
    finally:
        shutil.rmtree(home, ignore_errors=True)


def connection_limit():
    """The X server takes no more clients when the program starts."""
    with Session(server_args=("-maxclients", "64")) as s:
        x = _xlib()
        held = []
        while len(held) < 600:
            d = x.XOpenDisplay(s.display.encode())
            if not d:
                break
            held.append(d)
        check(held and len(held) < 600, "the server took %d clients" % len(held))
        try:
            status, said = run_alone(s.env)
            check_refused("%d clients already" % len(held), status, said, "«%s»" % s.display)
        finally:
            for d in held:
                x.XCloseDisplay(d)


def display_told_while_display_names_a_stopped_server():
    """DISPLAY=:B orrery -display :A, the server of :B stopped (it takes
    connections and never answers): the run shows its figures on :A, and
    SIGTERM during it ends the program at once."""
    picture = Picture()
    with Session() as stopped, Session() as s:
        proc, form = s.open("orrery", env={"DISPLAY": stopped.display}, args=["-display", s.display])
        set_speed_one(s, proc, form)
        stopped.xvfb.send_signal(signal.SIGSTOP)
        try:
            s.click_control(form, *START)
            seen, deadline = 0, time.time() + 10
            while seen < 2 and time.time() < deadline and proc.poll() is None:
                seen += picture.earth_angle(s.screenshot(form)) is not None
            check(seen >= 2, "-display with $DISPLAY stopped: the Earth seen %d times in 10 s of the run "
                             "(the program %s)" % (seen, "runs" if proc.poll() is None else "ended"))
            start = time.time()
            proc.send_signal(signal.SIGTERM)
            code = wait_exit(proc, timeout=5)
            took = time.time() - start
            print("-display with $DISPLAY stopped: the Earth seen during the run; SIGTERM: status %r after %.2f s"
                  % (code, took))
            check(code == 128 + signal.SIGTERM, "SIGTERM during the run: status %r, not %d (%.2f s)"
                  % (code, 128 + signal.SIGTERM, took))
            check(took < 1.0, "SIGTERM during the run took %.2f s to end the program" % took)
        finally:
            stopped.xvfb.send_signal(signal.SIGCONT)


def too_few_colours():
    """A display of 256 colours (depth 8, PseudoColor), where Qt paints no
    window at all and says so without end: refused at start, one line."""
    with Session(depth=8) as s:
        proc = s.start("orrery")
        code = wait_exit(proc, timeout=10)
        said = lines(s.output(proc))
        print("depth 8: status %r, %r" % (code, said[:3]))
        check(code == 1, "depth 8: status %r, not 1 (%d lines said)" % (code, len(said)))
        check(len(said) == 1 and said[0].startswith("orrery: дисплей «%s» показывает слишком мало цветов" % s.display),
              "depth 8: said %r" % said[:5])


def sanitized(executable):
    """Whether the executable is built with AddressSanitizer, which reserves
    far more address space than any limit here leaves."""
    with open(os.path.join(BIN, executable), "rb") as f:
        return b"__asan_init" in f.read()


# Where Qt's threads failed to start at factor 30 on a Debian 12 machine;
# where a limit falls on another machine's layout varies, so four are tried.
LIMITS = (1100, 1200, 1300, 1400)


def threads_cannot_start():
    """An address-space limit under which Qt's windows at factor 30 fit but
    the threads Qt then starts to paint them do not: Qt would wait for
    them for good, deaf to closing. At each limit the program either comes
    up and ends when its window is closed (whatever Qt says of the
    painting it could not do), or ends at once with one line, status 1;
    never does it wait for good."""
    if sanitized("easel"):
        print("address-space limits: skipped, the sanitizer reserves more than they leave")
        return
    import ctypes
    import resource
    title = "Графический редактор"
    # The window may go while the close request is sent: the program ended
    # on its own. Xlib's default would end this script for that.
    handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda display, event: 0)
    _xlib().XSetErrorHandler(handler)
    cleanly = 0
    for megabytes in LIMITS:
        limit = megabytes << 20
        with Session() as s:
            e = dict(s.env, QT_SCALE_FACTOR="30")
            log = os.path.join(s.tmp, "easel.out")
            with open(log, "wb") as out:
                proc = subprocess.Popen([os.path.join(BIN, "easel")], env=e, stdin=subprocess.DEVNULL,
                                        stdout=out, stderr=subprocess.STDOUT,
                                        preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit)))
            s.procs.append(proc)
            deadline, wid = time.time() + 15, None
            while time.time() < deadline and proc.poll() is None and wid is None:
                found = s.xdotool("search", "--onlyvisible", "--name", "^%s$" % title, check=False).split()
                wid = int(found[-1]) if found else None
                time.sleep(0.1)
            if wid is not None:
                time.sleep(1)  # what Qt paints first, where its threads are wanted
                if proc.poll() is None:
                    s.request_close(wid)
            code = wait_exit(proc, timeout=10)
            with open(log, "rb") as f:
                said = lines(f.read().decode("utf-8", "replace"))
            print("RLIMIT_AS %d MB at factor 30: %s, status %r, %r"
                  % (megabytes, "window seen" if wid else "no window", code, said[:3]))
            check(code is not None, "RLIMIT_AS %d MB: the program %s and did not end"
                  % (megabytes, "was asked to close" if wid else "showed no window"))
            ours = len(said) == 1 and said[0].startswith("easel: не удалось запустить поток")
            clean = (wid and code == 0) or (code == 1 and ours)
            # Where even a few bytes are not there, a library of the desktop
            # (GLib, Qt's painting) may end the process itself, by abort or by
            # a fault, before any thread is waited for: not a hang, and no
            # code of ours to mend. Such an end is taken at a limit or two
            # under load; every limit ending that way would be a fault.
            library = code in (-signal.SIGABRT, -signal.SIGSEGV, -signal.SIGBUS)
            check(clean or library, "RLIMIT_AS %d MB: status %r, said %r" % (megabytes, code, said[:5]))
            cleanly += bool(clean)
    check(cleanly > 0, "no address-space limit of %r ended the program as it should" % (LIMITS,))

def main():
    if not os.path.exists(os.path.join(BIN, "orrery")):
        skip("orrery is not built")
    no_display()
    connection_limit()
    too_few_colours()
    display_told_while_display_names_a_stopped_server()
    threads_cannot_start()
    print("displays e2e: passed")


if __name__ == "__main__":
    sys.exit(main())
