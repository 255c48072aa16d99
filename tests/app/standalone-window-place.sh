#!/usr/bin/env bash
# The program's window keeps its place, on the road a user takes: the program started from its
# binary in a fresh home folder, on a virtual display without a window manager (or with the one
# named), every key sent through the X server by xdotool. Started with a place saved above the
# screen's top, one past its right edge and one larger than the screen, it opens with its title
# and menu bar on the screen; then 20 file dialogs (opened, and closed with Escape) and library
# opens leave it where it was.
# Usage: standalone-window-place.sh <program> [window manager]
# Exits 77 (skipped) without the tools it needs, or where the desktop's own file dialog
# (zenity, kdialog) is installed.
set -uo pipefail

program="$(realpath "$1")"
manager="${2:-}"

helpers="$(dirname "$(realpath "$0")")/standalone-window.sh"
source "$helpers"
skipWithoutTools xdotool xprop xwininfo $manager
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home"
export JACK_DEFAULT_SERVER="tulo-window-place-$$"
export JACK_NO_START_SERVER=1
export TULO_WINDOW_PLACE_MANAGER="$manager"

xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" bash -c '
    program="$1"
    source "$2"
    pid=""
    startWindowManager "$TULO_WINDOW_PLACE_MANAGER" || fail "the window manager did not start"
    settings="$HOME/.config/daw-Tulo/daw-Tulo.settings"
    # The main window, by its title whatever the project: a busy start may already mark it
    # modified (the place is what this checks).
    mainWindow() { xdotool search --onlyvisible --name " - Tulo Studio\$" 2> /dev/null | head -n 1; }
    mainShows() { [ -n "$(mainWindow)" ]; }
    mainHasKeys() {
        for _ in $(seq 1 100); do
            [ "$(xdotool getwindowfocus 2> /dev/null)" = "$(mainWindow)" ] && return 0
            sleep 0.1
        done
        return 1
    }

    # The window and its frame: left, top, width and height on the screen.
    frameOf() {
        local id info x y w h top=0
        id=$(mainWindow)
        [ -n "$id" ] || { echo "no main window shows" >&2; return 1; }
        info=$(xwininfo -id "$id")
        x=$(echo "$info" | sed -n "s/.*Absolute upper-left X: *//p")
        y=$(echo "$info" | sed -n "s/.*Absolute upper-left Y: *//p")
        w=$(echo "$info" | sed -n "s/.*Width: *//p")
        h=$(echo "$info" | sed -n "s/.*Height: *//p")
        extents=$(xprop -id "$id" _NET_FRAME_EXTENTS 2> /dev/null | sed -n "s/.*= *//p")
        [ -n "$extents" ] && top=$(echo "$extents" | cut -d, -f3 | tr -d " ")
        echo "$x $((y - top)) $w $h"
    }
    start() {
        "$program" > "$HOME/program.log" 2>&1 &
        pid=$!
        waitUntil mainShows "" 300 || fail "no main window showed"
        answerFirstStart "${1:-30}"
        dismissDeviceNotice 30
        sleep 1
    }
    quit() {
        kill -INT "$pid"
        wait "$pid" || fail "the program did not quit cleanly"
        pid=""
    }
    savePlace() {
        sed -i -e "s/name=\"windowX\" val=\"[^\"]*\"/name=\"windowX\" val=\"$1\"/" \
               -e "s/name=\"windowY\" val=\"[^\"]*\"/name=\"windowY\" val=\"$2\"/" \
               -e "s/name=\"windowWidth\" val=\"[^\"]*\"/name=\"windowWidth\" val=\"$3\"/" \
               -e "s/name=\"windowHeight\" val=\"[^\"]*\"/name=\"windowHeight\" val=\"$4\"/" "$settings"
    }

    start 600
    quit
    [ -s "$settings" ] || fail "no settings were saved"

    # Saved above the top, past the right edge, larger than the screen: the title and the menu
    # bar (the window'"'"'s top 24 pixels) come out on the screen.
    for place in "100 -300 894 671" "5000 80 894 671" "0 0 2234 1678"; do
        savePlace $place
        start
        read -r x y w h <<< "$(frameOf)"
        [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1280 ] && [ $((y + 24)) -le 800 ] \
            || fail "saved at $place, the window opened at $x,$y ${w}x$h"
        quit
    done

    # 20 dialogs and library opens leave the window where it was.
    savePlace 120 90 894 671
    start
    before=$(frameOf)
    window=$(mainWindow)
    xdotool windowfocus --sync "$window" 2> /dev/null || xdotool windowfocus "$window"
    mainHasKeys || fail "the window did not get the keyboard"
    for round in $(seq 1 10); do
        for keys in ctrl+o ctrl+shift+s; do
            xdotool key "$keys"
            for _ in $(seq 1 100); do
                windowTitled "Open Project" || windowTitled "Save Project" || windowTitled "Unsaved changes" && break
                sleep 0.1
            done
            dialog=$(xdotool search --onlyvisible --name "^((Open|Save) Project|Unsaved changes)$" | head -n 1)
            [ -n "$dialog" ] || fail "round $round: $keys opened no dialog"
            escapeBox "$dialog" "$(xdotool getwindowname "$dialog")" || fail "round $round: Escape did not close the dialog"
            mainHasKeys || fail "round $round: the window did not get the keyboard back"
        done
        xdotool key ctrl+l
        sleep 0.5
        [ "$round" -eq 1 ] && putIntroAway "$window"
        xdotool key ctrl+l
        sleep 0.5
        [ "$(frameOf)" = "$before" ] || fail "round $round: the window moved from $before to $(frameOf)"
    done
    quit
    grep -q "name=\"windowY\" val=\"$(echo "$before" | cut -d" " -f2)\"" "$settings" || [ -n "$TULO_WINDOW_PLACE_MANAGER" ] \
        || fail "the place saved is not where the window was"
    [ -n "$managerPid" ] && kill "$managerPid" 2> /dev/null
    exit 0
' window-place "$program" "$helpers"
status=$?
if grep -E "Leaked objects detected|JUCE Assertion failure" "$home/program.log"; then
    status=1
fi
[ "$status" -ne 0 ] && tail -n 20 "$home/program.log" >&2
exit "$status"
