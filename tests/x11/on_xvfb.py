#!/usr/bin/env python3
"""on_xvfb.py [--depth=D] [--spare-clients=N] [--tcp] [NAME=VALUE...] COMMAND...
— runs COMMAND on a private Xvfb display (as the end-to-end tests make one)
of depth D (24 unless told), with the given environment; @DISPLAY@ in
COMMAND stands for that display's name. With --spare-clients the server
takes only N more clients when COMMAND starts: the others are held. With
--tcp the display is reached over TCP, as over a network; XVFB_PID names
the server's process."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from e2elib import Session, _xlib  # noqa: E402

args = sys.argv[1:]
options = {"depth": "24", "spare-clients": None, "tcp": None}
while args and args[0].startswith("--") and args[0][2:].split("=")[0] in options:
    name, _, value = args.pop(0)[2:].partition("=")
    options[name] = value
tcp = options["tcp"] is not None
env = {}
while args and "=" in args[0] and not args[0].startswith("/"):
    name, _, value = args.pop(0).partition("=")
    env[name] = value
spare = options["spare-clients"]
with Session(env=env, depth=int(options["depth"]), server_args=("-maxclients", "64") if spare else (), tcp=tcp) as s:
    held = []
    if spare:
        x = _xlib()
        while len(held) < 64:
            d = x.XOpenDisplay(s.display.encode())  # Xlib says so when the server takes no more
            if not d:
                break
            held.append(d)
        for d in held[len(held) - int(spare):]:
            x.XCloseDisplay(d)
    s.env["XVFB_PID"] = str(s.xvfb.pid)
    sys.exit(subprocess.run([a.replace("@DISPLAY@", s.display) for a in args], env=s.env).returncode)
