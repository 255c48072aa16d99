#!/usr/bin/env bash
# Runs a command on the display in use with a window manager beside it, which places, frames
# and focuses the windows as on a desktop; skips (77) without the window manager.
# Usage: under-window-manager.sh <window manager> <command> [arguments]
set -uo pipefail

manager="$1"
shift
command -v "$manager" > /dev/null || { echo "skipped: $manager is not installed (scripts/packages.txt)"; exit 77; }
command -v xprop > /dev/null || { echo "skipped: xprop is not installed (x11-utils)"; exit 77; }

"$manager" > /dev/null 2>&1 &
managerPid=$!
trap 'kill "$managerPid" 2> /dev/null; wait "$managerPid" 2> /dev/null' EXIT
for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id" && break
    sleep 0.1
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id"; then
    echo "the window manager did not start" >&2
    exit 1
fi

"$@"
