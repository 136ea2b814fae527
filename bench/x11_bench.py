#!/usr/bin/env python3
"""The animations on a real X display, as a teacher runs them: the real
`orrery` on an Xvfb of its own, "Пуск" clicked with xdotool, each run timed
from the click until the program and the X server have both gone quiet,
alternated round by round with a hand-written Xlib client of the same 36000
steps (xlib_orrery, one XFlush per figure) clicked the same way on the same
display; at device pixel ratios 1 and 2. Also per run: the X server's
processor time and the program's memory; in untimed runs through a
counting relay, the bytes each client sends the X server a step; its start-up; and `drift`'s whole run against a bare loop
of the same counts (bare_counts).

    bench/x11_bench.py [--bin DIR] [--compare DIR] [--rounds N] [--no-drift] [--listing]

--bin is the build's bin directory (default build/bin), which holds the
programs and the two yardsticks; --compare DIR races the orrery of another
build in the same rounds too (e.g. an older commit's), for before and after
from one run; --listing opens the program's listing (F4) beside the orrery
of --bin before its runs, to time the runs with the listing following them.
Never a test: the figures depend on the machine and its load.
"""
import argparse
import array
import os
import socket
import statistics
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

from e2elib import Session, twips  # noqa: E402

STEPS = 36000
START = (360, 3600, 1095, 375)  # orrery's "Пуск"
DRIFT_START = (480, 5280, 2775, 735)  # drift's "Пуск"
PICTURE = (2895, 2775)  # orrery's picAnim, twips
BORDER = 2  # its sunken frame, pixels
SAMPLE = 0.001  # seconds between looks at the processor counters
QUIET = 0.25  # this long without processor time used ends a run


def cpu_ns(pid):
    """Processor time all threads of a process have used, in nanoseconds
    (schedstat: finer than the clock ticks of /proc/<pid>/stat)."""
    total = 0
    task = "/proc/%d/task" % pid
    for tid in os.listdir(task):
        try:
            with open("%s/%s/schedstat" % (task, tid)) as f:
                total += int(f.read().split()[0])
        except (OSError, IndexError, ValueError):
            pass
    return total


class Relay:
    """A display of its own in front of a session's X server that counts the
    bytes its clients send: what a client sends with send(2), as the run
    time does, is in no counter of /proc. Each chunk is passed on as it
    comes; the relay slows the client, so its runs are never timed."""

    def __init__(self, session):
        self.number = 900 + os.getpid() % 90
        self.path = "/tmp/.X11-unix/X%d" % self.number
        if os.path.exists(self.path):
            os.unlink(self.path)
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(self.path)
        self.listener.listen(8)
        self.server = "/tmp/.X11-unix/X%s" % session.display.lstrip(":")
        self.sent = 0  # by the clients, all connections together
        self.lock = threading.Lock()
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            upstream = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            upstream.connect(self.server)
            threading.Thread(target=self._pass, args=(client, upstream, True), daemon=True).start()
            threading.Thread(target=self._pass, args=(upstream, client, False), daemon=True).start()

    def _pass(self, source, sink, counted):
        # File descriptors go along as they came (Qt passes shared memory
        # to the server so).
        room = socket.CMSG_SPACE(16 * array.array("i").itemsize)
        try:
            while True:
                data, ancillary, _, _ = source.recvmsg(65536, room)
                if not data:
                    break
                if counted:
                    with self.lock:
                        self.sent += len(data)
                if ancillary:
                    sent = sink.sendmsg([data], ancillary)
                    for level, kind, fds in ancillary:
                        if level == socket.SOL_SOCKET and kind == socket.SCM_RIGHTS:
                            for fd in array.array("i", fds[:len(fds) - len(fds) % 4]):
                                os.close(fd)
                    data = data[sent:]
                if data:
                    sink.sendall(data)
        except OSError:
            pass
        for s in (source, sink):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def close(self):
        self.listener.close()
        os.unlink(self.path)


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return -1


def until_quiet(pids, since, quiet=QUIET, timeout=600, busy_seen=False):
    """Samples the processor time of pids until none of them has used any for
    `quiet` seconds (after some use, unless busy_seen); returns, per pid, the
    moment it last did (relative to `since`, a time.perf_counter())."""
    last_value = {p: cpu_ns(p) for p in pids}
    last_time = {p: time.perf_counter() for p in pids}
    while True:
        time.sleep(SAMPLE)
        now = time.perf_counter()
        for p in pids:
            v = cpu_ns(p)
            if v != last_value[p]:
                last_value[p], last_time[p] = v, now
                busy_seen = True
        if busy_seen and now - max(last_time.values()) >= quiet:
            return {p: last_time[p] - since for p in pids}
        if now - since > timeout:
            raise TimeoutError("still busy after %d s" % timeout)


class Clickable:
    """A program on the bench's display with a button that starts one run."""

    def __init__(self, session, name, proc, wid, button, scale):
        self.session, self.name, self.proc, self.wid = session, name, proc, wid
        self.button, self.scale = button, scale
        self.runs, self.server, self.client, self.rss = [], [], [], []

    def click(self):
        s = self.session
        if self.button is None:  # the reference: anywhere in its window
            s.xdotool("mousemove", "--window", self.wid, 5, 5)
        else:
            x = self.scale * (twips(self.button[0]) + twips(self.button[2]) // 2)
            y = self.scale * (twips(self.button[1]) + twips(self.button[3]) // 2)
            s.xdotool("mousemove", "--window", self.wid, x, y)
        s.idle(self.proc, quiet=0.2)
        cpu_before, own_before = cpu_ns(s.xvfb.pid), cpu_ns(self.proc.pid)
        since = time.perf_counter()
        s.xdotool("click", "1")
        ends = until_quiet([self.proc.pid, s.xvfb.pid], since)
        seconds = max(ends.values())
        # The server's time until the run's end, not the quiet wait after it.
        self.runs.append(seconds)
        self.server.append((cpu_ns(s.xvfb.pid) - cpu_before) / 1e9)
        self.client.append((cpu_ns(self.proc.pid) - own_before) / 1e9)
        self.rss.append(rss_kib(self.proc.pid))
        return seconds


def start_orrery(session, bindir, scale, display=None):
    path = os.path.join(bindir, "orrery")
    t0 = time.perf_counter()
    env = dict(session.env, DISPLAY=display) if display else session.env
    proc = subprocess.Popen([path], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    session.procs.append(proc)
    # Start-up: until the program first sits idle with its window shown.
    started = until_quiet([proc.pid], t0, quiet=0.5, busy_seen=True)[proc.pid]
    wid = session.window("Анимация")
    return proc, wid, started, rss_kib(proc.pid)


def start_reference(session, bindir, scale, display=None):
    width = scale * (twips(PICTURE[0]) - 2 * BORDER)
    height = scale * (twips(PICTURE[1]) - 2 * BORDER)
    # Bottom right of the screen, clear of the orrery's window.
    x, y = 2048 - width - 16, 1536 - height - 16
    env = dict(session.env, DISPLAY=display) if display else session.env
    proc = subprocess.Popen([os.path.join(bindir, "xlib_orrery"), str(width), str(height), str(x), str(y)],
                            env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    session.procs.append(proc)
    wid = int(proc.stdout.readline())
    return proc, wid


def spread(v):
    return "%.3f..%.3f" % (min(v), max(v))


def median(v):
    return statistics.median(v)


def orrery_bench(args):
    builds = [("ours", args.bin)] + ([("compare", args.compare)] if args.compare else [])
    sessions, lanes = [], []
    try:
        for scale in args.ratios:
            for label, bindir in builds:
                s = Session(2048, 1536, env={"QT_SCALE_FACTOR": str(scale)} if scale != 1 else None)
                sessions.append(s)
                proc, wid, started, rss = start_orrery(s, bindir, scale)
                ref_proc, ref_wid = start_reference(s, args.bin, scale)
                ours = Clickable(s, label, proc, wid, START, scale)
                ours.startup, ours.rss_start = started, rss
                if args.listing and label == "ours":
                    s.focus(wid)
                    s.key("F4")
                    s.window("Текст программы — orrery")
                    s.idle(proc)
                ref = Clickable(s, "xlib", ref_proc, ref_wid, None, scale)
                lanes.append((scale, label, ours, ref))
                print("ratio %d, %s: started in %.0f ms, %d KiB" % (scale, label, 1000 * started, rss), flush=True)
        # A first run of each, not counted: the first step fills the ring black.
        for _, _, ours, ref in lanes:
            ours.click()
            ref.click()
            for c in (ours, ref):
                c.runs, c.server, c.client = [], [], []
        for r in range(args.rounds):
            line = []
            for scale, label, ours, ref in lanes:
                first, second = (ours, ref) if r % 2 == 0 else (ref, ours)
                first.click()
                second.click()
                line.append("r%d %s %.3f / xlib %.3f" % (scale, label, ours.runs[-1], ref.runs[-1]))
            print("round %d: %s" % (r + 1, ", ".join(line)), flush=True)
        print()
        by = {}
        for scale, label, ours, ref in lanes:
            m, mr = median(ours.runs), median(ref.runs)
            ratios = [b / a for a, b in zip(ours.runs, ref.runs)]
            by[(scale, label)] = m
            print("ratio %d, %s: run %.3f s (%s), %.1f us a step; xlib %.3f s (%s); throughput %.2f x xlib "
                  "(round by round: median %.2f, %.2f..%.2f)"
                  % (scale, label, m, spread(ours.runs), m / STEPS * 1e6, mr, spread(ref.runs), mr / m,
                     median(ratios), min(ratios), max(ratios)))
            print("    X server: %.3f s a run (%s) for it, %.3f s (%s) for xlib"
                  % (median(ours.server), spread(ours.server), median(ref.server), spread(ref.server)))
            print("    its own processor time: %.3f s a run (%s), %.1f us a step; xlib's %.3f s (%s)"
                  % (median(ours.client), spread(ours.client), median(ours.client) / STEPS * 1e6,
                     median(ref.client), spread(ref.client)))
            print("    memory: %d KiB at start, %d KiB after the first run, %d KiB after the last; start-up %.0f ms"
                  % (ours.rss_start, ours.rss[0], ours.rss[-1], 1000 * ours.startup))
        for label, _ in builds:
            if (1, label) in by and (2, label) in by:
                print("%s: ratio 2 run / ratio 1 run = %.2f" % (label, by[(2, label)] / by[(1, label)]))
        if args.compare:
            for scale in args.ratios:
                o = [x for x in lanes if x[0] == scale]
                ours, other = o[0][2], o[1][2]
                print("ratio %d: X server time a run, ours / compare = %.2f; run time ours / compare = %.2f"
                      % (scale, median(ours.server) / median(other.server), median(ours.runs) / median(other.runs)))
    finally:
        for s in sessions:
            s.close()


def sent_bench(args):
    """Bytes a step that each client sends the X server, through a Relay:
    the second run of each (the first fills the orbit's ring)."""
    builds = [("ours", args.bin)] + ([("compare", args.compare)] if args.compare else [])
    for scale in args.ratios:
        line = []
        for label, bindir in builds + [("xlib", None)]:
            with Session(2048, 1536, env={"QT_SCALE_FACTOR": str(scale)} if scale != 1 else None) as s:
                relay = Relay(s)
                try:
                    if bindir:
                        proc, wid, _, _ = start_orrery(s, bindir, scale, ":%d" % relay.number)
                        c = Clickable(s, label, proc, wid, START, scale)
                    else:
                        proc, wid = start_reference(s, args.bin, scale, ":%d" % relay.number)
                        c = Clickable(s, label, proc, wid, None, scale)
                    c.click()
                    sent = relay.sent
                    c.click()
                    line.append("%s %.0f bytes" % (label, (relay.sent - sent) / STEPS))
                finally:
                    relay.close()
        print("ratio %d, sent a step: %s" % (scale, "; ".join(line)), flush=True)


def drift_bench(args):
    with Session(2048, 1536) as s:
        proc = subprocess.Popen([os.path.join(args.bin, "drift")], env=s.env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        s.procs.append(proc)
        drift = Clickable(s, "drift", proc, s.window("Form1"), DRIFT_START, 1)
        bare = []
        for r in range(args.rounds):
            t0 = time.perf_counter()
            subprocess.run([os.path.join(args.bin, "bare_counts")], check=True)
            bare.append(time.perf_counter() - t0)
            drift.click()
            print("drift round %d: %.3f s, bare loop %.3f s" % (r + 1, drift.runs[-1], bare[-1]), flush=True)
        m, mb = median(drift.runs), median(bare)
        print("drift: run %.3f s (%s), bare loop of the same counts %.3f s (%s): %.3f x"
              % (m, spread(drift.runs), mb, spread(bare), m / mb))


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--bin", default=os.path.join(ROOT, "build", "bin"))
    p.add_argument("--compare", help="another build's bin directory, raced in the same rounds")
    p.add_argument("--rounds", type=int, default=7)
    p.add_argument("--no-drift", action="store_true")
    p.add_argument("--listing", action="store_true", help="the listing open beside --bin's orrery")
    p.add_argument("--no-orrery", action="store_true")
    p.add_argument("--ratios", type=int, nargs="+", default=[1, 2], help="device pixel ratios (QT_SCALE_FACTOR)")
    args = p.parse_args()
    args.bin = os.path.abspath(args.bin)
    if args.compare:
        args.compare = os.path.abspath(args.compare)
    if not args.no_orrery:
        orrery_bench(args)
        sent_bench(args)
    if not args.no_drift:
        drift_bench(args)


if __name__ == "__main__":
    main()
