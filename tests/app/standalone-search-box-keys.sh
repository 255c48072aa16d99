#!/usr/bin/env bash
# A click in the sample library's search box gives it the keys typed at once after it, on the
# road a user takes: the program started from its binary in a fresh home folder, on a virtual
# display without a window manager (or with the one named), the machine busy with a CPU load
# beside it, every click and key sent through the X server by xdotool. Twice in one run: on the
# first start, once the plug-in scan offer is answered (Ctrl+L, a click in the box, "clap"); and
# after another program took the keyboard while the opened panel had it (Ctrl+L, the other
# program, a click in the box, Ctrl+A and "kick"). Each time the box holds the text (copied out of
# it as a user would, Ctrl+A and Ctrl+C, and read from the clipboard), shows the keyboard's blue
# outline, the face shows on screen what it showed before the click, and the program plays
# nothing: its JACK outputs are recorded and the test binary looks for hits in them, beside a
# recording of a pad key tapped on the face afterwards, which must be heard.
# Usage: standalone-search-box-keys.sh <program> <tulo_tests> [window manager]
# Exits 77 (skipped) without the tools it needs. TULO_LOAD_JOBS sets the busy loops (one a core
# by default).
set -uo pipefail

program="$(realpath "$1")"
tests="$(realpath "$2")"
manager="${3:-}"
for tool in jackd jack_capture jack_lsp xdotool xclip xmessage import compare $manager; do
    if ! command -v "$tool" > /dev/null; then
        echo "skipped: $tool is not installed (scripts/packages.txt)"
        exit 77
    fi
done

helpers="$(dirname "$(realpath "$0")")/standalone-window.sh"
source "$helpers"
home="$(mktemp -d)"
jackPid=""
cleanup() {
    stopBusyLoops
    [ -n "$jackPid" ] && kill "$jackPid" 2> /dev/null && wait "$jackPid" 2> /dev/null
    rm -rf "$home"
}
trap cleanup EXIT
export HOME="$home"
export JACK_DEFAULT_SERVER="tulo-search-box-$$"
export JACK_NO_AUDIO_RESERVATION=1

mkdir -p "$home/.config/daw-Tulo"
cat > "$home/.config/daw-Tulo/daw-Tulo.settings" << 'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                 audioDeviceRate="48000.0" audioDeviceBufferSize="256"/>
  </VALUE>
</PROPERTIES>
XML

jackd --no-realtime -t 20000 -d dummy -r 48000 -p 256 > "$home/jackd.log" 2>&1 &
jackPid=$!
for _ in $(seq 1 100); do
    jack_lsp > /dev/null 2>&1 && break
    sleep 0.1
done
jack_lsp > /dev/null 2>&1 || { echo "the JACK server did not start" >&2; cat "$home/jackd.log" >&2; exit 1; }

# The busy machine: as many busy loops as cores, beside everything below.
startBusyLoops "${TULO_LOAD_JOBS:-}"

export TULO_SEARCH_BOX_MANAGER="$manager"
xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" bash -c '
    program="$1"
    source "$2"
    title="Untitled - Tulo Studio"
    pid=""
    cap=""
    fail() {
        echo "$1" >&2
        [ -n "$cap" ] && kill -KILL "$cap" 2> /dev/null
        [ -n "$pid" ] && kill -KILL "$pid" 2> /dev/null
        [ -n "$managerPid" ] && kill "$managerPid" 2> /dev/null
        exit 1
    }

    startWindowManager "$TULO_SEARCH_BOX_MANAGER" || fail "the window manager did not start"

    "$program" > "$HOME/program.log" 2>&1 &
    pid=$!
    waitForWindow "$title" || fail "no window titled \"$title\""
    for _ in $(seq 1 300); do
        jack_lsp | grep -q "JUCEJack:out_1" && break
        sleep 0.1
    done
    jack_lsp | grep -q "JUCEJack:out_1" || fail "the program opened no JACK output"
    window=$(xdotool search --name "^$title\$" | head -n 1)
    declineScanOffer 300 || fail "the plug-in scan offer stayed"

    # Where the search box and the close button lie in the window while the library panel is
    # open, and the face
    # beside the panel: the layout of the window at its first size.
    boxX=$searchBoxX
    boxY=$searchBoxY
    closeX=264
    closeY=46
    faceLeft=310
    shot() { windowShot "$window" "$1"; }
    face() { convert "$1" -crop "10000x10000+${faceLeft}+0" +repage "$2"; }
    same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = "0" ]; }
    pixel() { pixelAt "$@"; }
    # Keeps in $2 the face once it has stood still on screen for three shots in a row (the
    # first start may still move the help intro after a change); with $1 set, only once the
    # panel shows its search box (the field fill, 0x333333). False when it never did.
    stillFace() {
        local needsPanel="$1" out="$2" previous="$HOME/previous.png" same_shots=0
        rm -f "$previous"
        sawPanel=""
        for _ in $(seq 1 150); do
            shot "$HOME/now.png"
            lastBoxPixel=$(pixel "$HOME/now.png" $boxX $boxY)
            [ "$lastBoxPixel" = "$searchBoxFill" ] && sawPanel=yes
            if [ -z "$needsPanel" ] || [ "$lastBoxPixel" = "$searchBoxFill" ]; then
                face "$HOME/now.png" "$out"
                if [ -f "$previous" ] && same "$previous" "$out"; then
                    same_shots=$((same_shots + 1))
                    [ "$same_shots" -ge 2 ] && return 0
                else
                    same_shots=0
                fi
                cp "$out" "$previous"
            fi
            sleep 0.2
        done
        return 1
    }
    # Which of the two it waited for did not come, for a failure to say.
    panelShown() { stillFace panel "$1"; }
    noPanelWhy() {
        if [ -n "$sawPanel" ]; then
            echo "the face beside the library panel never stood still for three shots"
        else
            echo "the search box never showed (its place shows $lastBoxPixel)"
        fi
    }
    settledFace() { stillFace "" "$1"; }
    record() {
        jack_capture --daemon --port "JUCEJack:out_1" --port "JUCEJack:out_2" --channels 2 "$1" > "$HOME/capture.log" 2>&1 &
        cap=$!
        sleep 1
    }
    stopRecording() {
        sleep 1.5
        kill -INT "$cap"
        wait "$cap"
        cap=""
    }
    # The box holds $1: what the clipboard gets when the box copies all of its text.
    boxHolds() {
        xdotool key --delay 20 ctrl+a ctrl+c
        for _ in $(seq 1 100); do
            [ "$(timeout 5 xclip -o -selection clipboard 2> /dev/null)" = "$1" ] && return 0
            sleep 0.3
        done
        echo "the clipboard holds \"$(timeout 5 xclip -o -selection clipboard 2> /dev/null)\"" >&2
        return 1
    }
    # The typed text is in the box, the box has the keyboard and the face is as it was.
    check() {
        local text="$1" before="$2" after="$3"
        settledFace "$after" || fail "the face did not settle after \"$text\" was typed"
        same "$before" "$after" || { cp "$HOME/now.png" "$HOME/changed.png"; fail "the face changed while \"$text\" was typed into the search box"; }
        shot "$HOME/box.png"
        outline=$(pixel "$HOME/box.png" $boxX $((boxY - 17)))
        [ "$outline" = "$keyboardOutline" ] || fail "the search box shows no keyboard focus after \"$text\" (its outline is $outline)"
        boxHolds "$text" || fail "the search box does not hold \"$text\""
    }

    focusWindow "$title" > /dev/null
    waitForFocus "$title" 100 || fail "the window did not get the keyboard"

    # On the first start, the scan offer answered: Ctrl+L, a click in the box and the keys at once.
    xdotool key ctrl+l
    panelShown "$HOME/before-a.png" || fail "Ctrl+L showed no library panel: $(noPanelWhy)"
    record "$HOME/typing-a.wav"
    xdotool mousemove --window "$window" $boxX $boxY click 1 type clap
    stopRecording
    check clap "$HOME/before-a.png" "$HOME/after-a.png"

    # The panel closed by its close button, a pad key on the face is heard.
    closed=""
    for _ in $(seq 1 3); do
        xdotool mousemove --window "$window" $closeX $closeY click 1
        for _ in $(seq 1 50); do
            shot "$HOME/now.png"
            [ "$(pixel "$HOME/now.png" $boxX $boxY)" != "$searchBoxFill" ] && closed=yes && break
            sleep 0.2
        done
        [ -n "$closed" ] && break
    done
    [ -n "$closed" ] || fail "the library panel did not close by its close button"
    record "$HOME/face-key.wav"
    xdotool key c
    stopRecording

    # The panel opened again has the keyboard when another program takes it; then a click in
    # the box, and the keys at once.
    xdotool key ctrl+l
    panelShown "$HOME/before-b.png" || fail "Ctrl+L showed no library panel the second time: $(noPanelWhy)"
    xmessage -geometry +1100+700 -title "another program" "another program" > /dev/null 2>&1 &
    other=$!
    otherWindow=$(xdotool search --sync --name "^another program\$" | head -n 1)
    xdotool windowfocus --sync "$otherWindow" 2> /dev/null || xdotool windowfocus "$otherWindow"
    sleep 0.5
    record "$HOME/typing-b.wav"
    xdotool mousemove --window "$window" $boxX $boxY click 1 key ctrl+a type kick
    stopRecording
    kill "$other" 2> /dev/null
    check kick "$HOME/before-b.png" "$HOME/after-b.png"

    kill -INT "$pid"
    wait "$pid"
    status=$?
    [ -n "$managerPid" ] && kill "$managerPid" 2> /dev/null
    exit $status
' search-box "$program" "$helpers"
status=$?

stopBusyLoops
if grep -E "Leaked objects detected|JUCE Assertion failure" "$home/program.log"; then
    status=1
fi
if [ "$status" -eq 0 ]; then
    TULO_CAPTURED_TYPING="$home/typing-a.wav:$home/typing-b.wav" TULO_CAPTURED_FACE_KEY="$home/face-key.wav" \
        "$tests" --gtest_filter='StandaloneCapture.*' --gtest_brief=1
    status=$?
fi
if [ "$status" -ne 0 ]; then
    tail -n 20 "$home/program.log" >&2
    # The screens and recordings to look at when asked for.
    if [ -n "${TULO_KEEP_FAILED_RUN:-}" ]; then
        mkdir -p "$TULO_KEEP_FAILED_RUN"
        cp "$home"/*.png "$home"/*.wav "$home"/*.log "$TULO_KEEP_FAILED_RUN"/ 2> /dev/null
    fi
fi
exit "$status"
