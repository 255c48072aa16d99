#!/usr/bin/env bash
# A fresh start of the standalone program on a virtual display: the stock kit that fills its
# pads is no edit, so after a quarter of a minute the title still shows an unchanged untitled
# project, and once the notice of a missing audio device and the plug-in scan offer are
# answered Ctrl+Q quits at once, asking nothing, with status 0.
# Usage: standalone-quit.sh <program>
set -uo pipefail

program="$(realpath "$1")"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home"

xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" bash -c '
    program="$1"
    source "$2"
    title="Untitled - Tulo Studio"
    # Every named top-level window, so a question or a late offer shows in the failure.
    fail() { xwininfo -root -children 2>/dev/null | grep "\"" >&2; kill -KILL "$pid" 2>/dev/null; exit 1; }

    "$program" > "$HOME/program.log" 2>&1 &
    pid=$!
    waitForWindow "$title" || { echo "no window titled \"$title\"" >&2; fail; }

    sleep 15
    windowTitled "$title" || { echo "after 15 s idle the title is no longer \"$title\"" >&2; fail; }

    # On a loaded machine the offer may come late; Ctrl+Q must not meet it.
    dismissDeviceNotice 30 || { echo "the notice of a missing audio device stayed" >&2; fail; }
    declineScanOffer 100 || { echo "the plug-in scan offer stayed" >&2; fail; }
    # The window takes the keyboard back as the offer closes: no click is needed first.
    waitForFocus "$title" 50 || { echo "the keyboard did not come back to the window within 5 s" >&2; fail; }
    # The server hands the focus over before the program has read that it has it; on a loaded
    # machine a key sent in between reaches no component, so the key is pressed again after
    # 10 s. A question or a refusal to quit still fails.
    xdotool key --clearmodifiers ctrl+q
    for attempt in $(seq 1 200); do
        kill -0 "$pid" 2>/dev/null || break
        if [ "$attempt" -eq 100 ]; then
            echo "Ctrl+Q pressed again after 10 s" >&2
            xdotool key --clearmodifiers ctrl+q
        fi
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "Ctrl+Q did not quit within 20 s (a question shown?)" >&2
        fail
    fi
    wait "$pid"
    status=$?
    [ "$status" -eq 0 ] || echo "the program ended with status $status" >&2
    exit "$status"
' quit "$program" "$(dirname "$(realpath "$0")")/standalone-window.sh"
status=$?

if grep -E "Leaked objects detected|JUCE Assertion failure" "$home/program.log"; then
    status=1
fi
if [ "$status" -ne 0 ]; then
    tail -n 20 "$home/program.log" >&2
fi
exit "$status"
