"""Домики on Wayland: a private weston on its headless back end, the program
on Qt's wayland platform, "Стена" pressed and the wall read back from
weston's own screenshot, the picture saved through the real save dialog,
then "Выход". (Copying cannot be seen here: with no seat there is no
clipboard.)

The headless back end has no seat, so no keyboard or pointer can reach the
program. The buttons are pressed the way assistive technology presses them:
through the accessibility bus (AT-SPI over D-Bus), which Qt serves for every
widget. A private session bus starts the accessibility bus on demand.

Skips (exit 77) when weston, its screenshooter, the D-Bus tools or Qt's
wayland plugin are missing, or when the compositor or the buses do not come
up."""
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import e2elib
from e2elib import check, parse_ppm, program, skip, twips, wait_exit

WIDTH, HEIGHT = 1024, 768
BACKGROUND = (0x20, 0x40, 0x60)
BLACK = (0, 0, 0)
WESTON_INI = """[core]
idle-time=0

[shell]
panel-position=none
background-color=0xff204060
locking=false
"""


def stop_group(proc):
    """Ends a process started in its own session, with whatever it started."""
    if proc.poll() is None:
        try:
            os.killpg(proc.pid, signal.SIGTERM)
            proc.wait(timeout=5)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()


class Weston:
    """A headless weston on a socket of its own, in a runtime directory of its own."""

    def __init__(self):
        for tool in ("weston", "weston-screenshooter", "convert"):
            if not shutil.which(tool):
                skip("%s is not installed (Debian: %s)" % (tool, "imagemagick" if tool == "convert" else "weston"))
        self.dir = tempfile.mkdtemp(prefix="wayland-e2e-")  # mode 0700, as XDG_RUNTIME_DIR must be
        os.chmod(self.dir, 0o700)
        self.socket = "wayland-e2e-%d" % os.getpid()
        ini = os.path.join(self.dir, "weston.ini")
        with open(ini, "w") as f:
            f.write(WESTON_INI)
        self.log = os.path.join(self.dir, "weston.log")
        self.errors = os.path.join(self.dir, "weston.stderr")
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
        self.env.update({"XDG_RUNTIME_DIR": self.dir, "LANG": "ru_RU.UTF-8", "LC_ALL": "ru_RU.UTF-8"})
        # --debug lets the screenshooter in.
        self.proc = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--use-pixman", "--width=%d" % WIDTH,
             "--height=%d" % HEIGHT, "--socket=" + self.socket, "--config=" + ini, "--debug", "--log=" + self.log],
            env=self.env, cwd=self.dir, stdout=subprocess.DEVNULL, stderr=open(self.errors, "wb"),
            start_new_session=True)
        self.env["WAYLAND_DISPLAY"] = self.socket
        deadline = time.time() + 15
        while not os.path.exists(os.path.join(self.dir, self.socket)):
            if self.proc.poll() is not None or time.time() > deadline:
                reason = "weston's headless back end did not start (exit %r): %s" % (self.proc.poll(), self.log_tail())
                self.close()
                skip(reason)
            time.sleep(0.05)
        # The shell is up once a screenshot of the output can be taken.
        while True:
            try:
                self.screenshot()
                break
            except RuntimeError as e:
                if time.time() > deadline:
                    reason = "weston runs but gives no screenshot: %s; %s" % (e, self.log_tail())
                    self.close()
                    skip(reason)
                time.sleep(0.1)

    def log_tail(self):
        lines = []
        for path in (self.log, self.errors):
            try:
                with open(path, errors="replace") as f:
                    lines += f.read().strip().splitlines()[-5:]
            except OSError:
                pass
        return " | ".join(lines) or "no output"

    def screenshot(self):
        """The whole output as the compositor shows it."""
        for old in glob.glob(os.path.join(self.dir, "wayland-screenshot-*.png")):
            os.remove(old)
        r = subprocess.run(["weston-screenshooter"], env=self.env, cwd=self.dir, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, timeout=20)
        files = glob.glob(os.path.join(self.dir, "wayland-screenshot-*.png"))
        if r.returncode != 0 or len(files) != 1:
            raise RuntimeError("weston-screenshooter: exit %d, %s" % (r.returncode, r.stdout.decode(errors="replace").strip()))
        raw = subprocess.run(["convert", files[0], "-depth", "8", "ppm:-"], check=True, stdout=subprocess.PIPE).stdout
        os.remove(files[0])
        return parse_ppm(raw)

    def close(self):
        stop_group(self.proc)
        shutil.rmtree(self.dir, ignore_errors=True)


class Accessibility:
    """A private session bus, the accessibility bus it starts, and the
    accessible objects of the programs on it, driven with gdbus."""

    ROOT = "/org/a11y/atspi/accessible/root"

    def __init__(self, env, directory):
        for tool in ("dbus-daemon", "gdbus"):
            if not shutil.which(tool):
                skip("%s is not installed (Debian: %s)" % (tool, "dbus-daemon" if tool == "dbus-daemon" else "libglib2.0-bin"))
        if not os.path.exists("/usr/share/dbus-1/services/org.a11y.Bus.service"):
            skip("the accessibility bus launcher is not installed (Debian: at-spi2-core)")
        self.proc = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1",
             "--address=unix:path=" + os.path.join(directory, "session-bus")],
            env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            # The bus writes its address and nothing more; the pipe is closed
            # once it is read.
            with self.proc.stdout:
                self.session = self.proc.stdout.readline().decode().strip()
            if not self.session:
                skip("dbus-daemon did not start a session bus")
            try:
                out = self.call(self.session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress")
            except RuntimeError as e:
                skip("the accessibility bus does not start: %s" % e)
            self.bus = re.fullmatch(r"\('(.*)',\)", out).group(1)
        except BaseException:
            self.close()
            raise

    def call(self, address, dest, path, method, *args):
        r = subprocess.run(["gdbus", "call", "--address", address, "--dest", dest, "--object-path", path,
                            "--method", method] + list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
        if r.returncode != 0:
            raise RuntimeError("%s on %s: %s" % (method, path, r.stderr.decode(errors="replace").strip()))
        return r.stdout.decode().strip()

    def children(self, ref):
        out = self.call(self.bus, ref[0], ref[1], "org.a11y.atspi.Accessible.GetChildren")
        return re.findall(r"\('([^']+)', (?:objectpath )?'([^']+)'\)", out)

    def name(self, ref):
        out = self.call(self.bus, ref[0], ref[1], "org.freedesktop.DBus.Properties.Get", "org.a11y.atspi.Accessible", "Name")
        return re.fullmatch(r"\(<'(.*)'>,\)", out).group(1)

    def role(self, ref):
        out = self.call(self.bus, ref[0], ref[1], "org.a11y.atspi.Accessible.GetRoleName")
        return re.fullmatch(r"\('(.*)',\)", out).group(1)

    def find(self, name, role, alive, timeout=15):
        """The accessible object with this name and role in any program,
        while alive() holds."""
        deadline = time.time() + timeout
        while alive():
            try:
                todo = self.children(("org.a11y.atspi.Registry", self.ROOT))
                while todo:
                    ref = todo.pop()
                    if self.name(ref) == name and self.role(ref) == role:
                        return ref
                    todo.extend(self.children(ref))
            except RuntimeError:
                pass  # a program still building its tree
            if time.time() > deadline:
                raise TimeoutError("no accessible %s %r" % (role, name))
            time.sleep(0.2)
        return None

    def press(self, ref):
        """The button's default action: a click."""
        self.call(self.bus, ref[0], ref[1], "org.a11y.atspi.Action.DoAction", "0")

    def act(self, ref, action):
        """Does the object's action of this name."""
        out = self.call(self.bus, ref[0], ref[1], "org.a11y.atspi.Action.GetActions")
        names = re.findall(r"\('((?:[^'\\]|\\.)*)', '(?:[^'\\]|\\.)*', '(?:[^'\\]|\\.)*'\)", out)
        check(action in names, "%s offers no action %r: %s" % (ref, action, names))
        self.call(self.bus, ref[0], ref[1], "org.a11y.atspi.Action.DoAction", str(names.index(action)))

    def set_text(self, ref, text):
        self.call(self.bus, ref[0], ref[1], "org.a11y.atspi.EditableText.SetTextContents", "'%s'" % text)

    def descendants(self, ref):
        """Every accessible object below ref, with its name and role."""
        out, todo = [], self.children(ref)
        while todo:
            r = todo.pop()
            try:
                out.append((r, self.name(r), self.role(r)))
                todo.extend(self.children(r))
            except RuntimeError:
                pass
        return out

    def close(self):
        stop_group(self.proc)


def inked(shot):
    return {(x, y) for y in range(shot.height) for x in range(shot.width) if shot.pixel(x, y) == BLACK}


def bounds(points):
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


def main():
    path = os.path.join(e2elib.BIN, program("houses").executable)
    if not os.path.exists(path):
        raise FileNotFoundError(path)
    weston = Weston()
    a11y = proc = None
    try:
        a11y = Accessibility(weston.env, weston.dir)
        env = dict(weston.env, QT_QPA_PLATFORM="wayland", DBUS_SESSION_BUS_ADDRESS=a11y.session,
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        # What the program writes goes to a file, read when it has ended:
        # a pipe nobody reads meanwhile would stop it once full.
        output = os.path.join(weston.dir, "program.out")
        with open(output, "wb") as out:
            proc = subprocess.Popen([path], env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)
        def alive():
            return proc.poll() is None

        wall_button = a11y.find("Стена", "push button", alive)
        if not wall_button:
            wait_exit(proc)
            with open(output, "rb") as f:
                out = f.read().decode(errors="replace").strip()
            if re.search(r"Could not (find|load) the Qt platform plugin", out):
                skip("Qt's wayland platform plugin is not there (Debian: qt6-wayland): " + out)
            raise AssertionError("Домики ended on Wayland (exit %d): %s" % (proc.returncode, out))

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
        check(window[2] - window[0] >= w - 2 and window[3] - window[1] >= h - 2,
              "the form on the output is %s, smaller than its client area %dx%d" % (window, w, h))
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
        if proc and proc.poll() is None:
            proc.kill()
            proc.wait()
        if a11y:
            a11y.close()
        weston.close()
    print("wayland e2e: passed")


if __name__ == "__main__":
    sys.exit(main())
