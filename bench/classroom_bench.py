#!/usr/bin/env python3
"""Where the classroom is: the orrery's speed-0 run over X on a slow link
(TCP through a relay capped at 100 and 10 Mbit/s) against the project's
hand-written Xlib client of the same steps; its run at device pixel ratio 2
against ratio 1; the start-up of a program to its first idle, shown window
against a bare Qt window; and its memory on Wayland (weston) against X11.
Each row alternates its two sides round by round and prints medians with
their spread. Never a test: the figures depend on the machine and its load.

    bench/classroom_bench.py [--bin DIR] [--compare DIR] [--rounds N] [--only ROW ...]

--compare DIR also races another build's orrery at ratio 1 (e.g. main's),
alternated with this one's.
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

from e2elib import Session  # noqa: E402
from slow_link import SlowLink  # noqa: E402
from x11_bench import START, Clickable, rss_kib, start_orrery, start_reference, until_quiet  # noqa: E402

ROWS = ("link", "ratio", "compare", "startup", "wayland")


def median(v):
    return statistics.median(v)


def spread(v, fmt="%.3f"):
    return (fmt + "–" + fmt) % (min(v), max(v))


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def orrery_lane(session, bindir, display=None, scale=1):
    proc, wid, _, _ = start_orrery(session, bindir, scale, display)
    return Clickable(session, "orrery", proc, wid, START, scale)


def reference_lane(session, bindir, display=None, scale=1):
    proc, wid = start_reference(session, bindir, scale, display)
    return Clickable(session, "xlib", proc, wid, None, scale)


def race(lanes, rounds, label):
    """Each lane clicked once a round, the order turned every round, after
    one run each that is not counted."""
    for lane in lanes:
        lane.click()
        lane.runs, lane.server, lane.client = [], [], []
    for r in range(rounds):
        for lane in (lanes if r % 2 == 0 else lanes[::-1]):
            lane.click()
        print("  %s round %d: %s" % (label, r + 1, ", ".join("%s %.3f s" % (l.name, l.runs[-1]) for l in lanes)),
              flush=True)


def link_row(args):
    for mbit in (100, 10):
        # Over a network the X server cannot map the client's memory: Qt
        # sends its pictures in requests, as it would there.
        with Session(2048, 1536, env={"QT_XCB_NO_MITSHM": "1"}) as s:
            link = SlowLink(s.display, mbit)
            try:
                ours = orrery_lane(s, args.bin, link.display)
                xlib = reference_lane(s, args.bin, link.display)
                race([ours, xlib], args.rounds, "%d Mbit/s" % mbit)
                ratios = [x / o for o, x in zip(ours.runs, xlib.runs)]
                print("link %3d Mbit/s: orrery %.3f s (%s), xlib %.3f s (%s); throughput %.2f x xlib "
                      "(round by round %.2f, %s)  [load %s]"
                      % (mbit, median(ours.runs), spread(ours.runs), median(xlib.runs), spread(xlib.runs),
                         median(xlib.runs) / median(ours.runs), median(ratios), spread(ratios, "%.2f"), load()),
                      flush=True)
            finally:
                link.close()


def ratio_row(args):
    with Session(2048, 1536) as one, Session(2048, 1536, env={"QT_SCALE_FACTOR": "2"}) as two:
        r1, r2 = orrery_lane(one, args.bin), orrery_lane(two, args.bin, scale=2)
        r1.name, r2.name = "ratio 1", "ratio 2"
        race([r1, r2], args.rounds, "ratio")
        ratios = [b / a for a, b in zip(r1.runs, r2.runs)]
        print("ratio 2 / ratio 1: %.2f of the medians (round by round %.2f, %s); ratio 1 %.3f s (%s), "
              "ratio 2 %.3f s (%s)  [load %s]"
              % (median(r2.runs) / median(r1.runs), median(ratios), spread(ratios, "%.2f"), median(r1.runs),
                 spread(r1.runs), median(r2.runs), spread(r2.runs), load()), flush=True)
        # Which side is busy all along: a run that takes the program's own
        # processor time throughout waits for the program, not the server.
        for lane in (r1, r2):
            print("  %s: the X server's processor time %.3f s (%s), the program's %.3f s (%s)"
                  % (lane.name, median(lane.server), spread(lane.server), median(lane.client), spread(lane.client)),
                  flush=True)


def compare_row(args):
    with Session(2048, 1536) as s:
        ours, other = orrery_lane(s, args.bin), orrery_lane(s, args.compare)
        ours.name, other.name = "this build", "compared"
        # Apart on the screen: the clicks go by window, the figures must not cover each other.
        s.xdotool("windowmove", other.wid, 900, 0)
        race([ours, other], args.rounds, "ratio 1")
        ratios = [o / t for t, o in zip(ours.runs, other.runs)]
        print("ratio 1, this build against %s: %.3f s (%s) against %.3f s (%s); %.2f x as fast "
              "(round by round %.2f, %s)  [load %s]"
              % (args.compare, median(ours.runs), spread(ours.runs), median(other.runs), spread(other.runs),
                 median(other.runs) / median(ours.runs), median(ratios), spread(ratios, "%.2f"), load()),
              flush=True)


def start_once(session, command):
    t0 = time.perf_counter()
    proc = subprocess.Popen(command, env=session.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        return until_quiet([proc.pid], t0, quiet=0.5, busy_seen=True)[proc.pid]
    finally:
        proc.kill()
        proc.wait()


def startup_row(args):
    sides = [("orrery", [os.path.join(args.bin, "orrery")]),
             ("bare window", [os.path.join(args.bin, "bare_window")]),
             ("captioned window", [os.path.join(args.bin, "bare_window"), "--caption"])]
    if args.compare:
        sides.append(("compared orrery", [os.path.join(os.path.abspath(args.compare), "orrery")]))
    times = {name: [] for name, _ in sides}
    with Session(2048, 1536) as s:
        for r in range(args.rounds * 2):
            for name, command in (sides if r % 2 == 0 else sides[::-1]):
                times[name].append(1000 * start_once(s, command))
    o = times["orrery"]
    for name in [n for n, _ in sides[1:]]:
        ratios = [a / b for a, b in zip(o, times[name])]
        print("start-up to the first idle, shown window: orrery %.1f ms (%s), %s %.1f ms (%s): %.2f x "
              "(round by round %.2f, %s)  [load %s]"
              % (median(o), spread(o, "%.1f"), name, median(times[name]), spread(times[name], "%.1f"),
                 median(o) / median(times[name]), median(ratios), spread(ratios, "%.2f"), load()), flush=True)


def wayland_row(args):
    from waylandlib import Weston
    from wayland_vs_x11 import Program, Xvfb
    path = os.path.join(args.bin, "orbit_run")
    rss = {"wayland": [], "x11": []}
    for r in range(args.rounds):
        for side in (("wayland", "x11") if r % 2 == 0 else ("x11", "wayland")):
            server = Weston() if side == "wayland" else Xvfb()
            try:
                env = dict(server.env, QT_QPA_PLATFORM="wayland") if side == "wayland" else server.env
                prog = Program(path, env)
                prog.run()
                rss[side].append(rss_kib(prog.proc.pid) / 1024)
                prog.close()
            finally:
                server.close()
        print("  memory round %d: wayland %.1f MB, x11 %.1f MB" % (r + 1, rss["wayland"][-1], rss["x11"][-1]),
              flush=True)
    w, x = rss["wayland"], rss["x11"]
    print("resident after a run: wayland %.1f MB (%s), x11 %.1f MB (%s): %.2f x  [load %s]"
          % (median(w), spread(w, "%.1f"), median(x), spread(x, "%.1f"), median(w) / median(x), load()), flush=True)


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--bin", default=os.path.join(ROOT, "build", "bin"))
    p.add_argument("--compare", help="another build's bin directory: its orrery raced at ratio 1")
    p.add_argument("--rounds", type=int, default=7)
    p.add_argument("--only", nargs="+", choices=ROWS, default=list(ROWS))
    args = p.parse_args()
    args.bin = os.path.abspath(args.bin)
    print("machine: %d cores, load %s" % (os.cpu_count(), load()), flush=True)
    for row in args.only:
        if row == "compare" and not args.compare:
            continue
        if row == "compare":
            args.compare = os.path.abspath(args.compare)
        {"link": link_row, "ratio": ratio_row, "compare": compare_row, "startup": startup_row,
         "wayland": wayland_row}[row](args)
    print("machine load at the end: %s" % load())


if __name__ == "__main__":
    main()
