#!/usr/bin/env bash
# The eight pad keys, each tapped by xdotool with no delay between press and release, sound
# eight pads in what the standalone program plays: the program runs on a virtual display with
# a JACK server on its dummy driver as its audio device, jack_capture records the program's
# outputs, and the test binary finds the onsets in the recording.
# Usage: standalone-pad-keys.sh <program> <tulo_tests>
# Exits 77 (skipped) without jackd or jack_capture.
set -uo pipefail

program="$(realpath "$1")"
tests="$(realpath "$2")"
for tool in jackd jack_capture jack_lsp xdotool; do
    if ! command -v "$tool" > /dev/null; then
        echo "skipped: $tool is not installed (scripts/packages.txt)"
        exit 77
    fi
done

home="$(mktemp -d)"
jackPid=""
cleanup() {
    [ -n "$jackPid" ] && kill "$jackPid" 2> /dev/null && wait "$jackPid" 2> /dev/null
    rm -rf "$home"
}
trap cleanup EXIT
export HOME="$home"
# A server of this run's own, so that runs side by side never share one.
export JACK_DEFAULT_SERVER="tulo-pad-keys-$$"
export JACK_NO_AUDIO_RESERVATION=1

# The program's audio goes to the JACK server whatever other devices the machine has. The
# plug-in scan was offered already: no box comes up to take the keys or an Escape to be sent.
mkdir -p "$home/.config/daw-Tulo"
cat > "$home/.config/daw-Tulo/daw-Tulo.settings" << 'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                 audioDeviceRate="48000.0" audioDeviceBufferSize="256"/>
  </VALUE>
  <VALUE name="pluginScanOffered" val="1"/>
</PROPERTIES>
XML

# A loaded machine may keep the program from its cycle for seconds: the server waits, in its
# synchronous mode, for every client's cycle (the asynchronous one plays on and drops the late
# cycles, hits and all, from the recording).
jackd --no-realtime -S -t 20000 -d dummy -r 48000 -p 256 > "$home/jackd.log" 2>&1 &
jackPid=$!
for _ in $(seq 1 100); do
    jack_lsp > /dev/null 2>&1 && break
    sleep 0.1
done
jack_lsp > /dev/null 2>&1 || { echo "the JACK server did not start" >&2; cat "$home/jackd.log" >&2; exit 1; }

capture="$home/capture.wav"
xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" bash -c '
    program="$1"
    capture="$2"
    source "$3"
    title="Untitled - Tulo Studio"
    fail() { kill -KILL "$pid" 2>/dev/null; [ -n "${cap:-}" ] && kill -KILL "$cap" 2>/dev/null; exit 1; }

    "$program" > "$HOME/program.log" 2>&1 &
    pid=$!
    waitForWindow "$title" || { echo "no window titled \"$title\"" >&2; fail; }
    # A loaded machine may take seconds to bring the program onto the server.
    for _ in $(seq 1 300); do
        jack_lsp | grep -q "JUCEJack:out_1" && break
        sleep 0.1
    done
    jack_lsp | grep -q "JUCEJack:out_1" || { echo "the program opened no JACK output" >&2; fail; }

    # The stock kit fills the pads in the background.
    sleep 10

    focusWindow "$title" > /dev/null
    # One tap before the recording: on a loaded machine the program may still be busy with the
    # fill of the kit or with the focus its window just got when the first key comes.
    xdotool key --delay 0 z
    sleep 1
    jack_capture --daemon --port "JUCEJack:out_1" --port "JUCEJack:out_2" --channels 2 "$capture" > "$HOME/capture.log" 2>&1 &
    cap=$!
    sleep 1
    for key in z x c v b n m comma; do
        xdotool key --delay 0 "$key"
        sleep 0.8
    done
    sleep 1
    kill -INT "$cap"
    wait "$cap"
    kill -INT "$pid"
    wait "$pid"
' padkeys "$program" "$capture" "$(dirname "$(realpath "$0")")/standalone-window.sh"
status=$?

if grep -E "Leaked objects detected|JUCE Assertion failure" "$home/program.log"; then
    status=1
fi
if [ "$status" -eq 0 ]; then
    TULO_CAPTURED_PAD_KEYS="$capture" "$tests" --gtest_filter='StandaloneCapture.*' --gtest_brief=1
    status=$?
fi
if [ "$status" -ne 0 ]; then
    tail -n 20 "$home/program.log" >&2
    # A recording to look at when asked for.
    if [ -n "${TULO_KEEP_FAILED_CAPTURE:-}" ] && [ -f "$capture" ]; then
        cp "$capture" "$TULO_KEEP_FAILED_CAPTURE"
    fi
fi
exit "$status"
