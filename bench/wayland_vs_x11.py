#!/usr/bin/env python3
"""The speed-0 orrery run on weston's headless back end against the same run
on Xvfb, alternated round by round, with the processor time the compositor
(or the X server) spends on each run.

    bench/wayland_vs_x11.py build/bin/orbit_run [ROUNDS]
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from waylandlib import Weston  # noqa: E402


def cpu(pid):
    """User and system seconds the process has used."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class Xvfb:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="bench-x11-")
        r, w = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                                     pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(r, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            number += chunk
        os.close(r)
        self.env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY",)}
        self.env.update({"DISPLAY": ":" + number.decode().strip(), "QT_QPA_PLATFORM": "xcb",
                         "XDG_RUNTIME_DIR": self.dir})

    def close(self):
        self.proc.kill()
        self.proc.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


class Program:
    """orbit_run on one display, driven line by line."""

    def __init__(self, path, env):
        self.proc = subprocess.Popen([path], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, bufsize=1)
        line = self.proc.stdout.readline()
        if not line.startswith("ready"):
            raise RuntimeError("orbit_run did not start: %r" % line)
        self.platform = line.split()[1]

    def run(self):
        self.proc.stdin.write("go\n")
        self.proc.stdin.flush()
        line = self.proc.stdout.readline()
        if not line.startswith("run "):
            raise RuntimeError("orbit_run: %r" % line)
        return float(line.split()[1].replace(",", "."))  # printed in the program's locale

    def close(self):
        self.proc.stdin.close()
        self.proc.wait(timeout=30)


def summary(name, values, unit="s"):
    return "%s median %.3f %s (min %.3f, max %.3f)" % (name, statistics.median(values), unit, min(values), max(values))


def main():
    path = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    weston, xvfb = Weston(), Xvfb()
    try:
        wayland = Program(path, dict(weston.env, QT_QPA_PLATFORM="wayland"))
        x11 = Program(path, xvfb.env)
        print("platforms: %s, %s" % (wayland.platform, x11.platform))
        times = {"wayland": [], "x11": []}
        server_cpu = {"wayland": [], "x11": []}
        sides = [("wayland", wayland, weston.proc.pid), ("x11", x11, xvfb.proc.pid)]
        for r in range(rounds):
            for name, prog, server in (sides if r % 2 == 0 else sides[::-1]):
                before = cpu(server)
                times[name].append(prog.run())
                server_cpu[name].append(cpu(server) - before)
            print("round %d: wayland %.3f s (weston %.2f s CPU), x11 %.3f s (Xvfb %.2f s CPU)"
                  % (r + 1, times["wayland"][-1], server_cpu["wayland"][-1], times["x11"][-1], server_cpu["x11"][-1]),
                  flush=True)
        wayland.close()
        x11.close()
        print(summary("wayland:", times["wayland"]))
        print(summary("x11:    ", times["x11"]))
        ratios = [w / x for w, x in zip(times["wayland"], times["x11"])]
        print("ratio wayland/x11: %.2f of the medians; per round %.2f..%.2f"
              % (statistics.median(times["wayland"]) / statistics.median(times["x11"]), min(ratios), max(ratios)))
        print(summary("weston CPU a run:", server_cpu["wayland"]))
        print(summary("Xvfb CPU a run:  ", server_cpu["x11"]))
    finally:
        xvfb.close()
        weston.close()


if __name__ == "__main__":
    main()
