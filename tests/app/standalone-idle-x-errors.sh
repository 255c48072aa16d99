#!/usr/bin/env bash
# Starts the standalone program on a virtual display with no window manager, lets it sit idle
# for ten seconds once its window is up, then interrupts it: the X server must have answered
# none of its requests with BadAtom (the framework logs every X error it gets).
# Usage: standalone-idle-x-errors.sh <program>
set -uo pipefail

if ! command -v xvfb-run > /dev/null; then
    echo "SKIPPED: xvfb-run is not installed, so there is no virtual display to start on" >&2
    exit 77
fi

program="$1"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" # the settings and properties files go there

xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" bash -c '
    "$1" > "$HOME/program.log" 2>&1 &
    pid=$!
    for _ in $(seq 1 200); do
        if xwininfo -root -tree 2>/dev/null | grep -q "\"Tulo Studio\""; then
            sleep 10
            kill -INT "$pid"
            wait "$pid"
            exit $?
        fi
        sleep 0.1
    done
    echo "no window appeared" >&2
    kill -KILL "$pid"
    exit 1
' idle "$program"
status=$?

if grep "BadAtom" "$home/program.log"; then
    echo "the X server refused an atom while the program was idle" >&2
    exit 1
fi
if [ "$status" -ne 0 ]; then
    echo "the program ended with status $status" >&2
    cat "$home/program.log" >&2
fi
exit "$status"
