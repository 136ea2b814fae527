"""Driving the real programs as a person would: a private Xvfb display,
xdotool for the mouse and the keyboard, screenshots read back as pixels."""
import collections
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
ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
BIN = os.environ.get("DRAWING_BIN") or os.path.join(ROOT, "build", "bin")
# Where a test leaves what a person may want to look at, such as screenshots.
OUTPUT = os.environ.get("DRAWING_E2E_OUTPUT") or os.path.join(ROOT, "build", "e2e-output")

# A line of programs.txt: the program's folder, its CMake target, its
# executable and the caption of the window it opens with.
Program = collections.namedtuple("Program", "folder target executable window")


def read_programs(path=os.path.join(ROOT, "programs.txt")):
    """The programs of programs.txt, in its order."""
    found = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.split(None, 3)
            if not fields or fields[0].startswith("#"):
                continue
            if len(fields) < 4:
                raise ValueError("%s: not folder, target, executable and window caption: %r" % (path, line))
            found.append(Program(*fields[:3], fields[3].strip()))
    return found


PROGRAMS = {p.target: p for p in read_programs()}


def program(target):
    """The program of programs.txt with this target."""
    return PROGRAMS[target]


def built(target):
    """Whether the program's executable is in BIN."""
    return os.path.exists(os.path.join(BIN, program(target).executable))


def output_dir(test):
    """The test's own folder under OUTPUT, made if missing."""
    path = os.path.join(OUTPUT, test)
    os.makedirs(path, exist_ok=True)
    return path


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

    def crop(self, x0, y0, x1, y1):
        """[x0, x1) x [y0, y1) as an image of its own."""
        return Image(x1 - x0, y1 - y0, self.region(x0, y0, x1, y1))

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


def own_folders(tmp):
    """The variables that give a session's programs a home and data folders
    of their own under tmp, made empty: what the machine's user keeps there
    (settings, pictures) and what its installed packages bring (an icon theme
    that knows the programs) stays out of every test."""
    home = os.path.join(tmp, "home")
    folders = {"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
               "XDG_DATA_HOME": os.path.join(home, ".local", "share"), "XDG_CACHE_HOME": os.path.join(home, ".cache"),
               "XDG_STATE_HOME": os.path.join(home, ".local", "state"), "XDG_DATA_DIRS": os.path.join(tmp, "share"),
               "XDG_CONFIG_DIRS": os.path.join(tmp, "etc-xdg")}
    for folder in folders.values():
        os.makedirs(folder, exist_ok=True)
    return folders


def bus_environment(env):
    """The environment to start a private session bus in: the session's,
    with the system's data folders, where the bus finds the accessibility
    bus it starts (at-spi2-core, of the test set-up)."""
    return dict(env, XDG_DATA_DIRS="/usr/local/share:/usr/share")


class Session:
    """An X display of its own with the programs started on it."""

    def __init__(self, width=1280, height=1024, env=None, depth=24, server_args=(), tcp=False):
        """tcp: the clients reach the server over TCP on this machine, as
        over a network (DISPLAY=127.0.0.1:N)."""
        for tool in ("Xvfb", "xdotool", "import"):
            if not shutil.which(tool):
                skip(tool + " is not installed")
        self.tmp = tempfile.mkdtemp(prefix="e2e-")
        r, w = os.pipe()
        # -noreset: the server never starts itself afresh when its last
        # client leaves. Without it, on a busy machine, a program is now and
        # then turned away ("could not connect to display") while the server
        # is alive and takes the next connection.
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", "%dx%dx%d" % (width, height, depth),
             "-listen" if tcp else "-nolisten", "tcp", "-noreset"] + list(server_args),
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(r, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            number += chunk
        os.close(r)
        self.display = ("127.0.0.1:" if tcp else ":") + number.decode().strip()
        self.env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
        self.env.update(own_folders(self.tmp))
        self.env.update({"DISPLAY": self.display, "QT_QPA_PLATFORM": "xcb", "XDG_RUNTIME_DIR": self.tmp,
                         "LANG": "ru_RU.UTF-8", "LC_ALL": "ru_RU.UTF-8"})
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

    def start(self, executable, env=None, args=()):
        """Starts an executable from BIN, with args. What it writes goes to a
        file of the session, read back by output(): a pipe nobody reads
        would stop a program that writes much once the pipe is full."""
        path = os.path.join(BIN, executable)
        if not os.path.exists(path):
            raise FileNotFoundError(path)
        e = dict(self.env)
        if env:
            e.update(env)
        log = os.path.join(self.tmp, "%s-%d.out" % (executable, len(self.procs)))
        with open(log, "wb") as out:
            p = subprocess.Popen([path] + list(args), env=e, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)
        p.log = log
        self.procs.append(p)
        return p

    def open(self, target, env=None, timeout=30, args=()):
        """Starts the program of programs.txt with this target and waits for
        the window it opens with: (the process, that window's id)."""
        p = program(target)
        proc = self.start(p.executable, env, args)
        try:
            return proc, self.window(p.window, timeout)
        except TimeoutError as e:
            state = "running" if proc.poll() is None else "ended with %d" % proc.returncode
            raise TimeoutError("%s: %s (the program is %s; its output: %r)"
                               % (p.executable, e, state, self.output(proc))) from None

    def output(self, proc):
        """What a started program has written so far, stdout and stderr."""
        return output(proc)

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
        """See idle() below."""
        return idle(proc, quiet, timeout, must)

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


    def cover(self, x, y, width, height, rgb):
        """Maps a window of another client over that part of the screen, in
        one colour, raised over every other; returns what takes it away."""
        x11 = _xlib()
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XCreateSimpleWindow.restype = ctypes.c_ulong
        x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                            ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
        x11.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        display = x11.XOpenDisplay(self.display.encode())
        if not display:
            raise RuntimeError("cannot open display " + self.display)
        pixel = rgb[0] << 16 | rgb[1] << 8 | rgb[2]
        window = x11.XCreateSimpleWindow(display, x11.XDefaultRootWindow(display), x, y, width, height, 0, 0, pixel)
        x11.XMapRaised(display, window)
        x11.XSync(display, 0)

        def uncover():
            x11.XDestroyWindow(display, window)
            x11.XSync(display, 0)
            x11.XCloseDisplay(display)
        return uncover

    def pointer_image(self):
        """The pointer as the X server shows it now: (width, height, its
        ARGB pixels); None where the XFixes library is not to be had."""
        name = ctypes.util.find_library("Xfixes")
        if not name:
            return None

        class CursorImage(ctypes.Structure):
            _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                        ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                        ("serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong))]

        fixes = ctypes.cdll.LoadLibrary(name)
        fixes.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)
        fixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
        x11 = _xlib()
        display = x11.XOpenDisplay(self.display.encode())
        if not display:
            raise RuntimeError("cannot open display " + self.display)
        try:
            image = fixes.XFixesGetCursorImage(display)
            if not image:
                return None
            c = image.contents
            shown = (c.width, c.height, tuple(c.pixels[i] & 0xFFFFFFFF for i in range(c.width * c.height)))
            x11.XFree(image)
            return shown
        finally:
            x11.XCloseDisplay(display)

# The numbers /proc/<pid>/syscall gives poll and ppoll (and the restart of
# a poll a stop interrupted), by the ELF machine of the program: they are
# the architecture's own. Only x86-64's are known here.
EM_X86_64 = 62
POLL_SYSCALLS = {EM_X86_64: ("7", "271", "219")}


def poll_syscalls(proc):
    """The system call numbers of poll and ppoll for the running program;
    skips the test when its architecture is not one whose numbers are known."""
    try:
        with open("/proc/%d/exe" % proc.pid, "rb") as f:
            header = f.read(20)
    except OSError:
        return ()  # gone: idle() finds that out
    machine = int.from_bytes(header[18:20], "little" if header[5:6] == b"\x01" else "big")
    if header[:4] != b"\x7fELF" or machine not in POLL_SYSCALLS:
        skip("whether a program waits in its event loop is read from its system call numbers, "
             "known here for x86-64 only (this program's ELF machine is %d)" % machine)
    return POLL_SYSCALLS[machine]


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


def main_thread(proc, waits):
    """(waiting, ran): whether the program's main thread sleeps in poll or
    ppoll (not woken and waiting for a processor; after a stop, a restarted
    poll), and the processor seconds it has used; None once it is gone."""
    task = "/proc/%d/task/%d/" % (proc.pid, proc.pid)
    try:
        with open(task + "stat") as f:
            asleep = f.read().rsplit(")", 1)[1].split()[0] == "S"
        with open(task + "syscall") as f:
            waiting = asleep and f.read().split()[0] in waits
        with open(task + "schedstat") as f:
            ran = int(f.read().split()[0]) / 1e9
    except (OSError, IndexError):
        return None
    return waiting, ran


def idle(proc, quiet=0.3, timeout=30, must=True):
    """Waits until the program's main thread has sat in its event loop's
    poll, using no processor time, for quiet seconds: every event sent so
    far has been handled, and a handler that ran long has had its
    clicks-made-meanwhile dropped, so input sent now is taken. False when
    it is still busy at the timeout and must is False."""
    waits = poll_syscalls(proc)
    deadline = time.time() + timeout
    since, last = None, None
    while time.time() < deadline:
        state = main_thread(proc, waits)
        if state is None:
            return False  # gone
        waiting, ran = state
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


def mapped_files(pid):
    """The paths of the files a process has mapped (its libraries and plugins)."""
    with open("/proc/%d/maps" % pid) as f:
        return {line.split()[-1] for line in f if "/" in line}


def output(proc):
    """What a program started with its output to the file proc.log has
    written so far."""
    with open(proc.log, "rb") as f:
        return f.read().decode("utf-8", "replace")


def wait_exit(proc, timeout=20):
    try:
        return proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        return None


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def program_id(target):
    """The program's reverse-domain id: the domain that domain.txt names,
    reversed, then the target."""
    with open(os.path.join(ROOT, "domain.txt"), encoding="utf-8") as f:
        domain = next(line.strip() for line in f if line.strip() and not line.startswith("#"))
    return ".".join(reversed(domain.split("."))) + "." + target


def window_icons(session, wid):
    """The icons a window carries in _NET_WM_ICON: {(width, height): [ARGB, ...]}."""
    # -len: xprop shows only the first bytes of a long property, and the
    # largest icons come last.
    out = session.run("xprop", "-id", str(wid), "-len", str(1 << 24), "-notype", "-f", "_NET_WM_ICON", "32c",
                      "_NET_WM_ICON", check=False)
    if "=" not in out:
        return {}
    numbers = [int(n) for n in out.split("=", 1)[1].replace(",", " ").split()]
    icons, i = {}, 0
    while i + 2 <= len(numbers):
        w, h = numbers[i], numbers[i + 1]
        icons[(w, h)] = numbers[i + 2:i + 2 + w * h]
        i += 2 + w * h
    return icons


def png_argb(path):
    """A PNG's pixels as _NET_WM_ICON holds them: one ARGB number a pixel, row by row."""
    raw = subprocess.run(["convert", path, "-depth", "8", "rgba:-"], check=True, stdout=subprocess.PIPE).stdout
    return [(raw[i + 3] << 24) | (raw[i] << 16) | (raw[i + 1] << 8) | raw[i + 2] for i in range(0, len(raw), 4)]


def same_icon(a, b, tolerance=2):
    """Whether two ARGB pictures agree, colours weighed by their opacity: the
    window system gets an icon that Qt premultiplied and took apart again, so
    half-transparent edges may differ a little in colour."""
    if len(a) != len(b):
        return False
    for p, q in zip(a, b):
        ap, aq = p >> 24, q >> 24
        if abs(ap - aq) > tolerance:
            return False
        for shift in (16, 8, 0):
            if abs(((p >> shift) & 0xFF) * ap - ((q >> shift) & 0xFF) * aq) > tolerance * 255:
                return False
    return True
