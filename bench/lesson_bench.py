#!/usr/bin/env python3
"""What following the program's lines costs a speed-0 orrery run on X11:
bench/orbit_run of this build and of another (--compare, e.g. main's), each
on an Xvfb of its own, run after run alternated, each timed until the X
server has taken every request, and the processor time its main thread
spent on the run (which the machine's load changes less than the clock). With --listing the
listing is open beside this build's orrery and follows its figures.

    bench/lesson_bench.py --compare OTHER_BIN [--bin DIR] [--rounds N] [--listing]

What is left of the order the two started in shows when --bin and
--compare swap places: quote both ways.

Never a test: the figures depend on the machine and its load."""
import argparse
import os
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

from e2elib import Session  # noqa: E402


def thread_ns(pid):
    with open("/proc/%d/task/%d/schedstat" % (pid, pid)) as f:
        return int(f.read().split()[0])


class Runner:
    def __init__(self, session, bindir):
        self.proc = subprocess.Popen([os.path.join(bindir, "orbit_run")], env=session.env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        session.procs.append(self.proc)
        line = self.proc.stdout.readline()
        if not line.startswith("ready"):
            raise RuntimeError("orbit_run in %s said %r" % (bindir, line))
        self.runs, self.cpu = [], []

    def ask(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        return self.proc.stdout.readline().split()

    def run(self):
        before = thread_ns(self.proc.pid)
        self.runs.append(float(self.ask("run")[1].replace(",", ".")))  # the run time prints in the locale
        self.cpu.append((thread_ns(self.proc.pid) - before) / 1e9)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--bin", default=os.path.join(ROOT, "build", "bin"))
    p.add_argument("--compare", required=True)
    p.add_argument("--rounds", type=int, default=9)
    p.add_argument("--listing", action="store_true")
    args = p.parse_args()
    # A display each: on one display shared, the program started first ran
    # 4-8 % slower than the second even when both were the same build.
    with Session(1600, 1200) as mine, Session(1600, 1200) as theirs:
        ours, other = Runner(mine, args.bin), Runner(theirs, args.compare)
        if args.listing:
            ours.ask("listing")
        ours.run()  # not counted: the first run fills the ring
        other.run()
        for r in (ours, other):
            r.runs, r.cpu = [], []
        for i in range(args.rounds):
            first, second = (ours, other) if i % 2 == 0 else (other, ours)
            first.run()
            second.run()
            print("round %d: ours %.3f s (%.3f s cpu), compare %.3f s (%.3f s cpu)"
                  % (i + 1, ours.runs[-1], ours.cpu[-1], other.runs[-1], other.cpu[-1]), flush=True)
        m = statistics.median
        ratios = [a / b for a, b in zip(ours.runs, other.runs)]
        cpu_ratios = [a / b for a, b in zip(ours.cpu, other.cpu)]
        print("listing %s: ours %.3f s, compare %.3f s a run (medians); ours / compare: %.3f, round by round %.3f "
              "(%.3f..%.3f); processor time ours / compare %.3f, round by round %.3f"
              % ("open" if args.listing else "closed", m(ours.runs), m(other.runs), m(ours.runs) / m(other.runs),
                 m(ratios), min(ratios), max(ratios), m(ours.cpu) / m(other.cpu), m(cpu_ratios)))


if __name__ == "__main__":
    main()
