"""The displays a program may be started on, hostile ones too: no display
at all, an X server that takes no more clients. A display that cannot be
opened is said in one line naming it, and the program ends with status 1
(Qt alone aborts after five lines)."""
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile

from e2elib import BIN, Session, _xlib, check, skip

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


def main():
    if not os.path.exists(os.path.join(BIN, "orrery")):
        skip("orrery is not built")
    no_display()
    connection_limit()
    print("displays e2e: passed")


if __name__ == "__main__":
    sys.exit(main())
