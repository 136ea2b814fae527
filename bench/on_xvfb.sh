#!/usr/bin/env bash
# on_xvfb.sh COMMAND... — runs COMMAND on a private Xvfb display.
set -euo pipefail
tmp="$(mktemp -d)"
xvfb=""
# Whenever this ends, early or not: the display goes, and its files.
cleanup() {
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP
mkfifo "$tmp/displayfd"
Xvfb -displayfd 4 -screen 0 1280x1024x24 -nolisten tcp 4>"$tmp/displayfd" >/dev/null 2>&1 &
xvfb=$!
# Xvfb writes the display's number once it takes clients; if it cannot
# start, the pipe closes with nothing written.
number=""
if ! read -r -t 30 number <"$tmp/displayfd" || ! [[ "$number" =~ ^[0-9]+$ ]]; then
    echo "on_xvfb.sh: Xvfb did not give a display number" >&2
    exit 1
fi
DISPLAY=":$number" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$tmp" "$@"
