#!/usr/bin/python3
"""The programs' runs in headless Chromium against the same runs on X11.

    bench/web_bench.py [--site DIR] [--bin DIR] [--rounds N] [--later N]

Round by round, alternating which side goes first: the orrery's run at
speed 0 (its slider at 0, «Пуск», until the run ends) and drift's whole run
(«Пуск»), each on the native program on an Xvfb of its own (timed as
bench/x11_bench.py times it: from the click until the program and the X
server have gone quiet) and on its page in a fresh headless Chromium (a new
profile each round, so nothing is cached from the round before; timed in
the page from the click to the moment the handler's end reaches the page).
On each page the first click is followed by --later more on the same page,
to set the first run against the runs after it; the page runs so twice a
round, as built and from a copy of the site without its warm-up
(warmup.js emptied), whose first run finds the module's code as it came. Also the site's transfer size: every file gzipped.

--site is the web build's site (default build-web/site), --bin the native
build's (default build/bin). Needs Debian's chromium, chromium-driver and
python3-selenium. Never a test: the figures depend on the machine and its load.
"""
import argparse
import gzip
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

from e2elib import Session  # noqa: E402
from x11_bench import DRIFT_START, START, Clickable, start_orrery  # noqa: E402

# Each program's page: its form, the button that starts one run.
WEB = {"orrery": ("Анимация", "cmdStart"), "drift": ("Form1", "Command1")}


def spread(v):
    return "%.3f..%.3f" % (min(v), max(v))


def site_size(site):
    """Bytes of every file of the site, as they are and gzipped (level 9)."""
    raw = packed = files = 0
    for folder, _, names in os.walk(site):
        for n in names:
            with open(os.path.join(folder, n), "rb") as f:
                data = f.read()
            raw += len(data)
            packed += len(gzip.compress(data, 9))
            files += 1
    return files, raw, packed


class Browser:
    """A fresh headless Chromium on a page of the site."""

    def __init__(self, address, program):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        options = webdriver.ChromeOptions()
        for a in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1400,1000",
                  "--disable-dev-shm-usage", "--lang=ru", "--user-data-dir=" + tempfile.mkdtemp(prefix="webbench-")):
            options.add_argument(a)
        self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        self.driver.get(address + program + "/")
        self.form, self.button = WEB[program]
        end = time.monotonic() + 30
        while self.driver.execute_script(
                'return document.body.dataset.state == "running" && typeof DrawingPage == "object"'
                ' && DrawingPage.runs >= 1 && !!document.querySelector(\'section.form-window[data-caption="\''
                ' + arguments[0] + \'"] button[data-name="\' + arguments[1] + \'"]\')', self.form, self.button) is not True:
            if time.monotonic() > end:
                raise TimeoutError("the page did not start")
            time.sleep(0.05)
        # The end of a handler, as it reaches the page.
        self.driver.execute_script(
            "var busy = DrawingPage.busy; window.benchEnded = null;"
            "DrawingPage.busy = function (on) { if (!on) window.benchEnded = performance.now();"
            " return busy.call(DrawingPage, on); };")
        # The page settles, as a person reads it before clicking: half a
        # second, and until it says it is warm (warmup.js), if it does.
        t0 = time.monotonic()
        while (self.driver.execute_script("return document.body.dataset.warm") != "yes"
               and time.monotonic() < t0 + 15):
            time.sleep(0.01)
        self.settled = time.monotonic() - t0
        time.sleep(max(0.0, t0 + 0.5 - time.monotonic()))

    def run(self):
        """One click and its whole run, in seconds."""
        started = self.driver.execute_script(
            'window.benchEnded = null; var b = document.querySelector(\'section.form-window[data-caption="\''
            ' + arguments[0] + \'"] button[data-name="\' + arguments[1] + \'"]\');'
            "var t = performance.now(); b.click(); return t;", self.form, self.button)
        end = time.monotonic() + 600
        while (ended := self.driver.execute_script("return window.benchEnded")) is None:
            if time.monotonic() > end:
                raise TimeoutError("the run did not end")
            time.sleep(0.02)
        return (ended - started) / 1000

    def close(self):
        self.driver.quit()


def native_lane(session, bindir, program):
    if program == "orrery":
        proc, wid, _, _ = start_orrery(session, bindir, 1)
        return Clickable(session, program, proc, wid, START, 1)
    proc = subprocess.Popen([os.path.join(bindir, "drift")], env=session.env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    session.procs.append(proc)
    return Clickable(session, program, proc, session.window("Form1"), DRIFT_START, 1)


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--site", default=os.path.join(ROOT, "build-web", "site"))
    p.add_argument("--bin", default=os.path.join(ROOT, "build", "bin"))
    p.add_argument("--rounds", type=int, default=7)
    p.add_argument("--later", type=int, default=2, help="runs after the first on the same page")
    p.add_argument("--programs", nargs="+", default=["orrery", "drift"])
    args = p.parse_args()

    files, raw, packed = site_size(args.site)
    print("site: %d files, %.0f KiB, %.0f KiB gzipped" % (files, raw / 1024, packed / 1024), flush=True)
    cold_site = os.path.join(tempfile.mkdtemp(prefix="webbench-cold-"), "site")
    shutil.copytree(args.site, cold_site)
    with open(os.path.join(cold_site, "warmup.js"), "w") as f:
        f.write("// no warm-up\n")
    servers = {way: subprocess.Popen([sys.executable, os.path.join(ROOT, "tools", "serveweb"), site],
                                     stdout=subprocess.PIPE, text=True)
               for way, site in (("warm", args.site), ("cold", cold_site))}
    addresses = {way: server.stdout.readline().strip() for way, server in servers.items()}
    sessions = []
    try:
        native, settled = {}, {}
        web_first = {"warm": {}, "cold": {}}
        web_later = {"warm": {}, "cold": {}}
        lanes = {}
        for program in args.programs:
            s = Session(2048, 1536)
            sessions.append(s)
            lanes[program] = native_lane(s, os.path.abspath(args.bin), program)
            lanes[program].click()  # not counted: the orrery's first step fills its ring black
            lanes[program].runs = []
            native[program], settled[program] = [], []
            for way in web_first:
                web_first[way][program], web_later[way][program] = [], []
        for r in range(args.rounds):
            line = []
            for program in args.programs:
                def web():
                    for way in (("warm", "cold") if r % 2 == 0 else ("cold", "warm")):
                        b = Browser(addresses[way], program)
                        if way == "warm":
                            settled[program].append(b.settled)
                        try:
                            web_first[way][program].append(b.run())
                            later = [b.run() for _ in range(args.later)]
                            web_later[way][program].append(statistics.median(later))
                        finally:
                            b.close()

                def desktop():
                    native[program].append(lanes[program].click())
                for side in ((desktop, web) if r % 2 == 0 else (web, desktop)):
                    side()
                line.append("%s native %.3f, page first %.3f, later %.3f, unwarmed first %.3f, later %.3f"
                            % (program, native[program][-1], web_first["warm"][program][-1],
                               web_later["warm"][program][-1], web_first["cold"][program][-1],
                               web_later["cold"][program][-1]))
            print("round %d: %s" % (r + 1, "; ".join(line)), flush=True)
        print()
        for program in args.programs:
            n = native[program]
            print("%s: native %.3f s (%s)" % (program, statistics.median(n), spread(n)))
            for way, said in (("warm", "the page"), ("cold", "the page without its warm-up")):
                f, l = web_first[way][program], web_later[way][program]
                ratios = [a / b for a, b in zip(f, l)]
                print("    %s: later runs %.3f s (%s) = %.2f x native; first run %.3f s (%s) = %.2f x native;"
                      " first / later on the same page %.2f (%.2f..%.2f)"
                      % (said, statistics.median(l), spread(l), statistics.median(l) / statistics.median(n),
                         statistics.median(f), spread(f), statistics.median(f) / statistics.median(n),
                         statistics.median(ratios), min(ratios), max(ratios)))
            print("    the page warm %.2f s after it started (%s)"
                  % (statistics.median(settled[program]), spread(settled[program])))
    finally:
        for s in sessions:
            s.close()
        for server in servers.values():
            server.terminate()
            server.wait(timeout=10)
        shutil.rmtree(os.path.dirname(cold_site))


if __name__ == "__main__":
    main()
