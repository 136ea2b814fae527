"""What the programs' windows say, for texts a screenshot cannot tell: a
private session bus with the desktop's accessibility bus behind it (AT-SPI),
read back with gdbus. Create it on a Session before starting a program."""
import os
import re
import signal
import shutil
import subprocess
import time

from e2elib import bus_environment, skip

PAIR = re.compile(r"\('([^']*)', (?:objectpath )?'([^']*)'\)")


def _string(reply):
    """The one string in a gdbus reply such as (<'text'>,) or ('text',)."""
    m = re.search(r"'((?:[^'\\]|\\.)*)'", reply)
    if not m:
        return ""
    escapes = {"n": "\n", "t": "\t", "r": "\r", "'": "'", '"': '"', "\\": "\\"}
    return re.sub(r"\\(.)", lambda e: escapes.get(e.group(1), e.group(0)), m.group(1))


class Accessibility:
    def __init__(self, session):
        for tool in ("dbus-daemon", "gdbus"):
            if not shutil.which(tool):
                skip(tool + " is not installed")
        self.session = session
        self.bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--address=unix:path=%s/session-bus" % session.tmp,
             "--print-address=1"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=bus_environment(session.env),
            start_new_session=True)
        # The bus writes its address and nothing more; the pipe is closed
        # once it is read.
        with self.bus.stdout:
            address = self.bus.stdout.readline().decode().strip()
        if not address:
            self.close()
            skip("no session bus")
        session.env["DBUS_SESSION_BUS_ADDRESS"] = address
        session.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        reply = self._gdbus("--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                            "--method", "org.a11y.Bus.GetAddress")
        self.address = _string(reply)
        if not self.address:
            self.close()
            skip("no accessibility bus (at-spi2-core)")

    def close(self):
        # The session bus, and the accessibility bus and registry it started,
        # share one process group: end them all.
        try:
            os.killpg(self.bus.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.bus.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _gdbus(self, *args):
        return subprocess.run(["gdbus", "call"] + list(args), env=self.session.env, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=10).stdout.decode()

    def _call(self, dest, path, method, *args):
        return self._gdbus("--address", self.address, "--dest", dest, "--object-path", path, "--method", method,
                           *args)

    def _node(self, dest, path, depth):
        role = _string(self._call(dest, path, "org.a11y.atspi.Accessible.GetRoleName"))
        name = _string(self._call(dest, path, "org.freedesktop.DBus.Properties.Get", "org.a11y.atspi.Accessible",
                                  "Name"))
        children = []
        if depth > 0:
            for d, p in PAIR.findall(self._call(dest, path, "org.a11y.atspi.Accessible.GetChildren")):
                children.append(self._node(d, p, depth - 1))
        return {"role": role, "name": name, "children": children}

    def windows(self, application, timeout=10):
        """The top-level windows of the running application of this name, each
        as a tree of {role, name, children}."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            apps = self._call("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                              "org.a11y.atspi.Accessible.GetChildren")
            for dest, path in PAIR.findall(apps):
                app = self._node(dest, path, 6)
                if app["name"] == application:
                    return app["children"]
            time.sleep(0.2)
        raise TimeoutError("no accessible application %r" % application)

    def texts(self, window):
        """Every name in a window's tree, depth first."""
        out = [window["name"]]
        for c in window["children"]:
            out += self.texts(c)
        return out
