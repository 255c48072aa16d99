#!/usr/bin/env bash
# A first start of the standalone program on a virtual display with no sound card: it says
# once that no audio device is open and where one is chosen, its pads still hold the stock
# kit, and the face's Export Pad (Disk, 3, Enter) writes the selected pad's sound under the
# pad's stock name; then Ctrl+Q quits, asking nothing. The test binary checks the file.
# Usage: standalone-no-device.sh <program> <tulo_tests>
# Exits 77 (skipped) without xdotool, or on a machine with a sound card.
set -uo pipefail

program="$(realpath "$1")"
tests="$(realpath "$2")"
if ! command -v xdotool > /dev/null; then
    echo "skipped: xdotool is not installed (scripts/packages.txt)"
    exit 77
fi
if [ -s /proc/asound/cards ] && ! grep -q "no soundcards" /proc/asound/cards; then
    echo "skipped: this machine has a sound card"
    exit 77
fi

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home"
# No JACK server of ours, and ALSA's devices are what the machine has.
export JACK_DEFAULT_SERVER="tulo-no-device-$$"
export JACK_NO_START_SERVER=1

xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" bash -c '
    program="$1"
    source "$2"
    title="Untitled - Tulo Studio"
    fail() { xwininfo -root -children 2>/dev/null | grep "\"" >&2; kill -KILL "$pid" 2>/dev/null; exit 1; }
    # A key held a moment, as a hand presses it, but less than its button takes to repeat.
    tap() { xdotool keydown "$1"; sleep 0.2; xdotool keyup "$1"; sleep 0.5; }

    "$program" > "$HOME/program.log" 2>&1 &
    pid=$!
    waitForWindow "$title" || { echo "no window titled \"$title\"" >&2; fail; }

    notice=""
    for _ in $(seq 1 300); do
        notice=$(xdotool search --name "^No audio device$" | head -n 1)
        [ -n "$notice" ] && break
        sleep 0.1
    done
    [ -n "$notice" ] || { echo "nothing said that no audio device is open" >&2; fail; }
    # Later: the start goes on with the plug-in scan offer.
    dismissDeviceNotice 1 || { echo "the notice stayed" >&2; fail; }
    declineScanOffer 100 || { echo "the plug-in scan offer stayed" >&2; fail; }
    sleep 1
    windowTitled "No audio device" && { echo "the notice came twice" >&2; fail; }

    window=$(focusWindow "$title")
    sleep 0.5
    tap w
    tap 3
    tap Return
    for _ in $(seq 1 100); do
        ls "$HOME"/Documents/Tulo/Exports/Pads/*.wav > /dev/null 2>&1 && break
        sleep 0.1
    done

    # With the focus given back after the offer, Ctrl+Q quits at once.
    xdotool key --clearmodifiers ctrl+q
    for _ in $(seq 1 200); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "Ctrl+Q did not quit within 20 s" >&2
        fail
    fi
    wait "$pid"
' nodevice "$program" "$(dirname "$(realpath "$0")")/standalone-window.sh"
status=$?

if grep -E "Leaked objects detected|JUCE Assertion failure" "$home/program.log"; then
    status=1
fi
if [ "$status" -eq 0 ]; then
    exported=$(ls "$home"/Documents/Tulo/Exports/Pads/*.wav 2> /dev/null)
    if [ "$(echo "$exported" | grep -c .)" -ne 1 ]; then
        echo "one exported pad was expected in Exports/Pads, found: $exported" >&2
        status=1
    else
        TULO_EXPORTED_STOCK_PAD="$exported" "$tests" --gtest_filter='StandaloneNoDeviceRun.*' --gtest_brief=1
        status=$?
    fi
fi
if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
    tail -n 20 "$home/program.log" >&2
fi
exit "$status"
