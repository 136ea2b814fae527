#!/usr/bin/env bash
# on_xvfb.sh COMMAND... — runs COMMAND on a private Xvfb display.
set -euo pipefail
tmp="$(mktemp -d)"
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$tmp"' EXIT
mkfifo "$tmp/displayfd"
Xvfb -displayfd 4 -screen 0 1280x1024x24 -nolisten tcp 4>"$tmp/displayfd" >/dev/null 2>&1 &
xvfb=$!
read -r number <"$tmp/displayfd"
DISPLAY=":$number" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$tmp" "$@"
