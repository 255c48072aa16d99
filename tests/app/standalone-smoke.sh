#!/usr/bin/env bash
# Starts the standalone program on a virtual display with no sound card, waits for its
# window, then interrupts it: it must quit cleanly, without leaks or assertions.
# Usage: standalone-smoke.sh <program> [arguments...]
set -uo pipefail

program="$1"
shift
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" # the settings and properties files go there

xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" bash -c '
    "$@" > "$HOME/program.log" 2>&1 &
    pid=$!
    for _ in $(seq 1 200); do
        if xwininfo -root -tree 2>/dev/null | grep -q "\"Tulo Studio\""; then
            kill -INT "$pid"
            wait "$pid"
            exit $?
        fi
        sleep 0.1
    done
    echo "no window appeared" >&2
    kill -KILL "$pid"
    exit 1
' smoke "$program" "$@"
status=$?

if grep -E "Leaked objects detected|JUCE Assertion failure" "$home/program.log"; then
    exit 1
fi
if [ "$status" -ne 0 ]; then
    echo "the program ended with status $status" >&2
    cat "$home/program.log" >&2
fi
exit "$status"
