"""A private weston on its headless back end and a private accessibility bus
for the Wayland end-to-end tests: the headless back end has no seat, so the
programs' buttons are pressed the way assistive technology presses them,
through AT-SPI over D-Bus, and the output is read back from weston's own
screenshots."""
import glob
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

import e2elib
from e2elib import bus_environment, check, own_folders, parse_ppm, skip, wait_exit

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
        self.env.update(own_folders(self.dir))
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
        return self.read(self.snap())

    def snap(self):
        """Takes a screenshot and leaves it in a file of its own, to be read
        later: reading it takes longer than taking it."""
        self.shots = getattr(self, "shots", 0) + 1
        taken = os.path.join(self.dir, "shots")
        os.makedirs(taken, exist_ok=True)
        for old in glob.glob(os.path.join(self.dir, "wayland-screenshot-*.png")):
            os.remove(old)
        r = subprocess.run(["weston-screenshooter"], env=self.env, cwd=self.dir, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, timeout=20)
        files = glob.glob(os.path.join(self.dir, "wayland-screenshot-*.png"))
        if r.returncode != 0 or len(files) != 1:
            raise RuntimeError("weston-screenshooter: exit %d, %s" % (r.returncode, r.stdout.decode(errors="replace").strip()))
        path = os.path.join(taken, "%06d.png" % self.shots)
        os.rename(files[0], path)
        return path

    def read(self, path):
        """A screenshot snap() left, as pixels; the file goes."""
        raw = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True, stdout=subprocess.PIPE).stdout
        os.remove(path)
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
            env=bus_environment(env), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, start_new_session=True)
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


def output(proc):
    """What a program started by start() has written so far."""
    with open(proc.output_path, "rb") as f:
        return f.read().decode(errors="replace").strip()


def tear_down(proc, a11y, weston):
    """What a Wayland test started goes, whichever of it was made: the
    program (killed if still running), the accessibility bus, weston."""
    if proc is not None and proc.poll() is None:
        proc.kill()
        proc.wait()
    if a11y:
        a11y.close()
    weston.close()


def start(weston, a11y, program, button):
    """Starts the program (its target in programs.txt) on Qt's wayland
    platform and waits for its button of this name: (process, button). Skips
    where Qt's wayland plugin is missing. What the program writes goes to a
    file (output() reads it): a pipe nobody reads meanwhile would stop it
    once full."""
    path = os.path.join(e2elib.BIN, e2elib.program(program).executable)
    if not os.path.exists(path):
        raise FileNotFoundError(path)
    env = dict(weston.env, QT_QPA_PLATFORM="wayland", DBUS_SESSION_BUS_ADDRESS=a11y.session,
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    output_path = os.path.join(weston.dir, "%s.out" % program)
    with open(output_path, "wb") as out:
        proc = subprocess.Popen([path], env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)
    proc.output_path = output_path
    ref = a11y.find(button, "push button", lambda: proc.poll() is None)
    if not ref:
        wait_exit(proc)
        out = output(proc)
        if re.search(r"Could not (find|load) the Qt platform plugin", out):
            skip("Qt's wayland platform plugin is not there (Debian: qt6-wayland): " + out)
        raise AssertionError("%s ended on Wayland (exit %d): %s" % (program, proc.returncode, out))
    return proc, ref
