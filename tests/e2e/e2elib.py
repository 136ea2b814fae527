"""Driving the real programs as a person would: a private Xvfb display,
xdotool for the mouse and the keyboard, screenshots read back as pixels."""
import ctypes
import ctypes.util
import itertools
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
BIN = os.environ.get("DRAWING_BIN") or os.path.join(os.path.dirname(__file__), "..", "..", "build", "bin")


def skip(reason):
    print("SKIP:", reason)
    sys.exit(SKIP)


def twips(v):
    """Twips to pixels, as the run time rounds them."""
    return int(round(v / 15.0))


class Image:
    """A screenshot: width, height and packed RGB bytes."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def count(self, rgb, x0=0, y0=0, x1=None, y1=None):
        """How many pixels of colour rgb lie in [x0, x1) x [y0, y1)."""
        x1 = self.width if x1 is None else x1
        y1 = self.height if y1 is None else y1
        target = bytes(rgb)
        n = 0
        for y in range(max(0, y0), min(self.height, y1)):
            row = self.data[(y * self.width + max(0, x0)) * 3:(y * self.width + min(self.width, x1)) * 3]
            for i in range(0, len(row), 3):
                if row[i:i + 3] == target:
                    n += 1
        return n

    def positions(self, rgb, left, top, width, height):
        """(x, y) relative to (left, top) of the pixels of colour rgb in that rectangle."""
        target, found = bytes(rgb), []
        for y in range(height):
            start = ((top + y) * self.width + left) * 3
            row = self.data[start:start + width * 3]
            i = row.find(target)
            while i >= 0:
                if i % 3 == 0:
                    found.append((i // 3, y))
                i = row.find(target, i + 1)
        return found

    def region(self, x0, y0, x1, y1):
        """The packed RGB bytes of [x0, x1) x [y0, y1), to compare two looks of one area."""
        return b"".join(self.data[(y * self.width + x0) * 3:(y * self.width + x1) * 3] for y in range(y0, y1))

    def save(self, path):
        with open(path, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (self.width, self.height))
            f.write(self.data)


def parse_ppm(raw):
    """A binary PPM with 8-bit samples: 'P6' <w> <h> <max>, one blank, bytes."""
    fields, pos = [], 0
    while len(fields) < 4:
        while raw[pos:pos + 1].isspace():
            pos += 1
        if raw[pos:pos + 1] == b"#":
            pos = raw.index(b"\n", pos)
            continue
        end = pos
        while not raw[end:end + 1].isspace():
            end += 1
        fields.append(raw[pos:end])
        pos = end
    pos += 1  # the single blank after the maximum value
    assert fields[0] == b"P6" and fields[3] == b"255", fields
    w, h = int(fields[1]), int(fields[2])
    return Image(w, h, raw[pos:pos + w * h * 3])


class Session:
    """An X display of its own with the programs started on it."""

    def __init__(self, width=1280, height=1024, env=None):
        for tool in ("Xvfb", "xdotool", "import"):
            if not shutil.which(tool):
                skip(tool + " is not installed")
        self.tmp = tempfile.mkdtemp(prefix="e2e-")
        r, w = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", "%dx%dx24" % (width, height), "-nolisten", "tcp"],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(r, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            number += chunk
        os.close(r)
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ)
        self.env.update({"DISPLAY": self.display, "QT_QPA_PLATFORM": "xcb", "XDG_RUNTIME_DIR": self.tmp,
                         "LANG": "ru_RU.UTF-8", "LC_ALL": "ru_RU.UTF-8"})
        self.env.pop("WAYLAND_DISPLAY", None)
        if env:
            self.env.update(env)
        self.procs = []
        self._bound = set()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        for p in self.procs:
            if p.poll() is None:
                p.kill()
                p.wait()
        self.xvfb.kill()
        self.xvfb.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def start(self, program, env=None):
        path = os.path.join(BIN, program)
        if not os.path.exists(path):
            raise FileNotFoundError(path)
        e = dict(self.env)
        if env:
            e.update(env)
        p = subprocess.Popen([path], env=e, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.procs.append(p)
        return p

    def run(self, *args, check=True):
        return subprocess.run(list(args), env=self.env, check=check, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE).stdout.decode()

    def xdotool(self, *args, check=True):
        return self.run("xdotool", *[str(a) for a in args], check=check)

    def window(self, title, timeout=30):
        """The id of the visible window with exactly this title."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            out = self.xdotool("search", "--onlyvisible", "--name", "^%s$" % title, check=False).split()
            if out:
                return int(out[-1])
            time.sleep(0.1)
        raise TimeoutError("no window titled %r" % title)

    def window_gone(self, title, timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if not self.xdotool("search", "--onlyvisible", "--name", "^%s$" % title, check=False).split():
                return True
            time.sleep(0.1)
        return False

    def geometry(self, wid):
        """(x, y, width, height) of a window on the screen."""
        out = self.xdotool("getwindowgeometry", "--shell", wid)
        v = dict(line.split("=") for line in out.split())
        return int(v["X"]), int(v["Y"]), int(v["WIDTH"]), int(v["HEIGHT"])

    def click(self, wid, x, y):
        """Clicks at window-relative pixel (x, y)."""
        self.xdotool("mousemove", "--window", wid, x, y)
        time.sleep(0.05)
        self.xdotool("click", "1")

    def click_control(self, wid, left, top, width, height, scale=1):
        """Clicks the middle of a control given in twips, as in a layout table;
        scale is the device pixels per pixel (QT_SCALE_FACTOR)."""
        self.click(wid, scale * (twips(left) + twips(width) // 2), scale * (twips(top) + twips(height) // 2))

    def focus(self, wid):
        """Gives a window the keyboard, as a window manager would when the
        dialog above it closes (this display has no window manager)."""
        self.xdotool("windowfocus", "--sync", wid)

    def has_focus(self, wid, timeout=20):
        """Whether the window takes the keyboard within the timeout. A window
        that has just been mapped takes it only once the program has seen it
        exposed, which on a busy machine comes a while later: keys sent
        before then are lost."""
        deadline = time.time() + timeout
        while True:
            if self.xdotool("getwindowfocus", check=False).strip() == str(wid):
                return True
            if time.time() > deadline:
                return False
            time.sleep(0.05)

    def cpu_seconds(self, proc):
        """The processor time the program's main thread has used so far, which
        unlike the time on the clock does not grow with the machine's load."""
        with open("/proc/%d/task/%d/schedstat" % (proc.pid, proc.pid)) as f:
            return int(f.read().split()[0]) / 1e9

    def idle(self, proc, quiet=0.3, timeout=30, must=True):
        """Waits until the program's main thread has sat in its event loop's
        poll, using no processor time, for quiet seconds: every event sent so
        far has been handled, and a handler that ran long has had its
        clicks-made-meanwhile dropped, so input sent now is taken. False when
        it is still busy at the timeout and must is False."""
        task = "/proc/%d/task/%d/" % (proc.pid, proc.pid)
        deadline = time.time() + timeout
        since, last = None, None
        while time.time() < deadline:
            try:
                # Asleep (not woken and waiting for a processor) in poll or ppoll.
                with open(task + "stat") as f:
                    asleep = f.read().rsplit(")", 1)[1].split()[0] == "S"
                with open(task + "syscall") as f:
                    waiting = asleep and f.read().split()[0] in ("7", "271")
                with open(task + "schedstat") as f:
                    ran = f.read().split()[0]
            except (OSError, IndexError):
                return False  # gone
            now = time.time()
            if waiting and ran == last:
                if now - since >= quiet:
                    return True
            else:
                since, last = now, ran
            time.sleep(0.03)
        if not must:
            return False
        raise TimeoutError("the program did not come back to its event loop")

    def type(self, text, delay_ms=60):
        """Types text; letters beyond ASCII by the spare keys bind_keys gives them."""
        self.bind_keys(text)
        for ascii, letters in itertools.groupby(text, lambda c: ord(c) <= 0x7e):
            if ascii:
                self.xdotool("type", "--delay", delay_ms, "--", "".join(letters))  # text may begin with -
            else:
                self.xdotool("key", "--delay", delay_ms, *["0x%x" % (0x1000000 | ord(c)) for c in letters])

    def bind_keys(self, text):
        """Puts the letters of text that the keyboard map lacks on spare keys
        for good. Left to xdotool, such a letter is bound for one key press
        only, and a program that reads the map after the press, as a busy one
        does, finds nothing on the key."""
        wanted = sorted({ord(c) for c in text if ord(c) > 0x7e} - self._bound)
        if not wanted:
            return
        x = _xlib()
        display = x.XOpenDisplay(self.display.encode())
        if not display:
            raise RuntimeError("cannot open display " + self.display)
        try:
            low, high = ctypes.c_int(), ctypes.c_int()
            x.XDisplayKeycodes(display, ctypes.byref(low), ctypes.byref(high))
            per = ctypes.c_int()
            count = high.value - low.value + 1
            syms = x.XGetKeyboardMapping(display, low.value, count, ctypes.byref(per))
            free = [low.value + k for k in range(count)
                    if all(syms[k * per.value + j] == 0 for j in range(per.value))]
            x.XFree(syms)
            if len(free) < len(wanted):
                raise RuntimeError("no spare keys left for %d letters" % len(wanted))
            for code, keycode in zip(wanted, free):
                keysym = (ctypes.c_ulong * 2)(0x1000000 | code, 0x1000000 | code)
                x.XChangeKeyboardMapping(display, keycode, 2, keysym, 1)
            x.XSync(display, 0)
        finally:
            x.XCloseDisplay(display)
        self._bound |= set(wanted)

    def key(self, *keys):
        self.xdotool("key", "--delay", 60, *keys)

    def screenshot(self, wid=None):
        target = ["-window", "root"] if wid is None else ["-window", str(wid)]
        raw = subprocess.run(["import", "-display", self.display] + target + ["-depth", "8", "ppm:-"], env=self.env,
                             check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
        return parse_ppm(raw)

    def steady_screenshot(self, wid=None, ready=lambda shot: True, timeout=20):
        """A screenshot once ready(shot) holds and two pictures in a row agree,
        for a display that may be slow to repaint on a busy machine."""
        deadline = time.time() + timeout
        last = None
        while True:
            shot = self.screenshot(wid)
            if last is not None and shot.data == last.data and ready(shot):
                return shot
            if time.time() > deadline:
                return shot
            last = shot
            time.sleep(0.15)

    def settle(self, seconds=0.3):
        time.sleep(seconds)

    def request_close(self, wid):
        """Asks a window to close as a window manager's close box does, with a
        WM_DELETE_WINDOW message (this display has no window manager)."""
        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

        class Event(ctypes.Union):
            _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

        x = _xlib()
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        x.XFlush.argtypes = [ctypes.c_void_p]
        display = x.XOpenDisplay(self.display.encode())
        if not display:
            raise RuntimeError("cannot open display " + self.display)
        event = Event()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = wid
        event.xclient.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        x.XSendEvent(display, wid, 0, 0, ctypes.byref(event))
        x.XFlush(display)
        x.XCloseDisplay(display)


def _xlib():
    x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
    x.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
    x.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
    x.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                         ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
    x.XFree.argtypes = [ctypes.c_void_p]
    return x


def wait_exit(proc, timeout=20):
    try:
        return proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        return None


def check(condition, message):
    if not condition:
        raise AssertionError(message)
