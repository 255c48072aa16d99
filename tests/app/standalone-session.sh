#!/usr/bin/env bash
# Runs the standalone program on a virtual display with no sound card: its window shows
# "Untitled - Tulo Studio", a project named on the command line opens, a second start hands
# its project to the running program and ends (the test projects are named "gen 0" and
# "gen 1" inside), and SIGINT ends the program cleanly, without
# leaks or assertions.
# Usage: standalone-session.sh <program> <project saver>
set -uo pipefail

program="$(realpath "$1")"
saver="$(realpath "$2")"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home"

(cd "$home" && "$saver" first.tulo 0 1 && "$saver" second.tulo 1 1) > "$home/saver.log" 2>&1 || {
    echo "could not make the test projects" >&2
    cat "$home/saver.log" >&2
    exit 1
}

xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" bash -c '
    program="$1"
    waitForTitle() {
        for _ in $(seq 1 300); do
            if xwininfo -root -tree 2>/dev/null | grep -qF "\"$1\""; then
                return 0
            fi
            sleep 0.1
        done
        echo "no window titled \"$1\"" >&2
        xwininfo -root -tree 2>/dev/null | grep -F "Tulo" >&2
        return 1
    }
    fail() { kill -KILL "$pid" 2>/dev/null; exit 1; }

    "$program" > "$HOME/untitled.log" 2>&1 &
    pid=$!
    waitForTitle "Untitled - Tulo Studio" || fail
    kill -INT "$pid"
    wait "$pid" || { echo "the untitled run ended with $?" >&2; exit 1; }

    "$program" "$HOME/first.tulo" > "$HOME/program.log" 2>&1 &
    pid=$!
    waitForTitle "gen 0 - Tulo Studio" || fail

    timeout 30 "$program" "$HOME/second.tulo" > "$HOME/second.log" 2>&1 || { echo "the second start ended with $?" >&2; fail; }
    waitForTitle "gen 1 - Tulo Studio" || fail

    kill -INT "$pid"
    wait "$pid"
' session "$program"
status=$?

for log in "$home"/*.log; do
    if grep -E "Leaked objects detected|JUCE Assertion failure" "$log"; then
        echo "in $(basename "$log")" >&2
        status=1
    fi
done
if [ "$status" -ne 0 ]; then
    echo "the session failed with status $status" >&2
    tail -n 20 "$home"/program.log >&2 2>/dev/null
fi
exit "$status"
