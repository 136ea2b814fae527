#!/usr/bin/env python3
"""on_xvfb.py [--tcp] [NAME=VALUE...] COMMAND... — runs COMMAND on a private
Xvfb display (as the end-to-end tests make one), with the given environment;
@DISPLAY@ in COMMAND stands for that display's name. With --tcp the display
is reached over TCP, as over a network; XVFB_PID names the server's process."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from e2elib import Session  # noqa: E402

args = sys.argv[1:]
tcp = bool(args) and args[0] == "--tcp"
if tcp:
    args.pop(0)
env = {}
while args and "=" in args[0] and not args[0].startswith("/"):
    name, _, value = args.pop(0).partition("=")
    env[name] = value
with Session(env=env, tcp=tcp) as s:
    s.env["XVFB_PID"] = str(s.xvfb.pid)
    sys.exit(subprocess.run([a.replace("@DISPLAY@", s.display) for a in args], env=s.env).returncode)
