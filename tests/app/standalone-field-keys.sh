#!/usr/bin/env bash
# The keys a user types into the program's fields at once, on the road a user takes: the
# program started from its binary in a fresh home folder, on a virtual display without a window
# manager (or with the one named), the machine busy with a CPU load beside it, every click and
# key sent through the X server by xdotool. Ctrl+S on the untitled project, "BeatName" typed at
# once and Return save BeatName.tulo in the projects folder (the framework's own dialog, where
# the desktop has none, opens with the name's stem selected in its keyboard-holding name
# field). With the keys in the library's search box, Ctrl+L closes the library and gives the
# face the keys (Ctrl+L opens it again); Escape gives the face the keys and a second Escape
# closes the library.
# Usage: standalone-field-keys.sh <program> [window manager]
# Exits 77 (skipped) without the tools it needs, or where the desktop's own file dialog
# (zenity, kdialog) is installed. TULO_LOAD_JOBS sets the busy loops (one a core by default).
set -uo pipefail

program="$(realpath "$1")"
manager="${2:-}"

helpers="$(dirname "$(realpath "$0")")/standalone-window.sh"
source "$helpers"
skipWithoutTools xdotool xprop import convert $manager
home="$(mktemp -d)"
cleanup() {
    stopBusyLoops
    rm -rf "$home"
}
trap cleanup EXIT
export HOME="$home"
# No JACK server of ours: the program starts on whatever device the machine has, or on none.
export JACK_DEFAULT_SERVER="tulo-field-keys-$$"
export JACK_NO_START_SERVER=1

startBusyLoops "${TULO_LOAD_JOBS:-}"

export TULO_FIELD_KEYS_MANAGER="$manager"
xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" bash -c '
    program="$1"
    source "$2"
    pid=""
    startWindowManager "$TULO_FIELD_KEYS_MANAGER" || fail "the window manager did not start"

    "$program" > "$HOME/program.log" 2>&1 &
    pid=$!
    title="Untitled - Tulo Studio"
    waitForWindow "$title" || fail "no window titled \"$title\""
    answerFirstStart 600 || fail "the first start left a box open"
    window=$(focusWindow "$title")
    waitForFocus "$title" 100 || fail "the window did not get the keyboard"

    # Ctrl+S, the name and Return at once: the keys reach the dialog before it shows.
    xdotool key ctrl+s type BeatName
    xdotool key Return
    saved="$HOME/Documents/Tulo/Projects/BeatName.tulo"
    for _ in $(seq 1 300); do
        [ -s "$saved" ] && windowTitled "BeatName - Tulo Studio" && break
        sleep 0.1
    done
    [ -s "$saved" ] || { ls -R "$HOME/Documents" >&2; fail "no BeatName.tulo was saved"; }
    windowTitled "BeatName - Tulo Studio" || fail "the window does not show the saved project"
    windowTitled "Save Project" && fail "the save dialog stayed open"
    [ -e "$HOME/Documents/Tulo/Projects/Untitled.tulo" ] && fail "Untitled.tulo was saved too"

    # The dialog gone, the window holds the keyboard again by itself.
    title="BeatName - Tulo Studio"
    window=$(xdotool search --name "^$title\$" | head -n 1)
    waitForFocus "$title" 100 || fail "the window did not get the keyboard back from the dialog (the keyboard is with $(xdotool getwindowfocus getwindowname 2> /dev/null))"

    # A click in the search box: the box holds the keys.
    clickSearchBox() {
        for _ in $(seq 1 3); do
            xdotool mousemove --window "$window" $searchBoxX $searchBoxY click 1
            waitUntil searchBoxHasKeys "$window" 30 && return 0
        done
        return 1
    }
    xdotool key ctrl+l
    waitUntil libraryShown "$window" 100 || fail "Ctrl+L showed no library"
    # The help intro takes an Escape before the panels do: a new user has put it away by now.
    putIntroAway "$window" || fail "the help intro did not show or did not go"
    clickSearchBox || fail "a click in the search box gave it no keys"
    xdotool type kick

    # Ctrl+L from the box closes the library, and the face has the keys: Ctrl+L opens it again.
    xdotool key ctrl+l
    waitUntil ! libraryShown "$window" 100 || fail "Ctrl+L in the search box did not close the library"
    xdotool key ctrl+l
    waitUntil libraryShown "$window" 100 || fail "Ctrl+L after the library closed from its box did not open it again"

    # Escape in the box gives the face the keys and leaves the library open; the next closes it.
    clickSearchBox || fail "a click in the search box gave it no keys the second time"
    xdotool key Escape
    waitUntil ! searchBoxHasKeys "$window" 100 || fail "Escape left the keys in the search box"
    sleep 1
    libraryShown "$window" || fail "the first Escape closed the library"
    xdotool key Escape
    waitUntil ! libraryShown "$window" 100 || fail "the second Escape did not close the library"

    kill -INT "$pid"
    wait "$pid"
    status=$?
    [ -n "$managerPid" ] && kill "$managerPid" 2> /dev/null
    exit $status
' field-keys "$program" "$helpers"
status=$?

stopBusyLoops
if grep -E "Leaked objects detected|JUCE Assertion failure" "$home/program.log"; then
    status=1
fi
if [ "$status" -ne 0 ]; then
    tail -n 20 "$home/program.log" >&2
    # The screens to look at when asked for.
    if [ -n "${TULO_KEEP_FAILED_RUN:-}" ]; then
        mkdir -p "$TULO_KEEP_FAILED_RUN"
        cp "$home"/*.png "$home"/*.log "$TULO_KEEP_FAILED_RUN"/ 2> /dev/null
    fi
fi
exit "$status"
