#!/usr/bin/env bash
# The file dialogs on the road a user takes: the program started from its binary in a fresh
# home folder, a JACK server on its dummy driver as its audio device, on a virtual display
# without a window manager (or with the one named), every click and key sent through the X
# server by xdotool.
# - Escape in each kind of file dialog (save, open, export, folder) closes it without acting,
#   the face shows again where the dialog was without the mouse moving, and the next face key
#   (Escape: the selected pad mutes, or the library closes) works.
# - Export Pad, then Export Mixdown at once, ten times, and Export Mixdown twice in a row:
#   each opens its dialog.
# - With a capture armed, Export Mixdown says why not on the LCD, and letters typed then
#   change nothing on the face.
# - A sample dragged from the library onto a pad lands there and leaves no drag image.
# Usage: standalone-file-dialogs.sh <program> [window manager]
# Exits 77 (skipped) without the tools it needs, or where the desktop's own file dialog
# (zenity, kdialog) is installed.
set -uo pipefail

program="$(realpath "$1")"
manager="${2:-}"
helpers="$(dirname "$(realpath "$0")")/standalone-window.sh"
source "$helpers"
skipWithoutTools jackd jack_lsp xdotool xwininfo import compare $manager
home="$(mktemp -d)"
jackPid=""
cleanup() {
    # A server whose client was killed waits for it as long as its client timeout (-t): it is
    # given longer, since one killed keeps its entry in the JACK registry, which holds eight.
    if [ -n "$jackPid" ]; then
        kill "$jackPid" 2> /dev/null
        for _ in $(seq 1 300); do kill -0 "$jackPid" 2> /dev/null || break; sleep 0.1; done
        kill -KILL "$jackPid" 2> /dev/null
        wait "$jackPid" 2> /dev/null
    fi
    rm -rf "$home"
}
trap cleanup EXIT
export HOME="$home"
export JACK_DEFAULT_SERVER="tulo-file-dialogs-$$"
export JACK_NO_AUDIO_RESERVATION=1
export TULO_FILE_DIALOGS_MANAGER="$manager"

# A few short sounds for the library, and settings that take the program straight to its face
# with the JACK server as its audio device.
mkdir -p "$home/Samples" "$home/.config/daw-Tulo"
python3 - "$home/Samples" << 'PY'
import math, struct, sys, wave
for name, hz in (("kick", 60), ("snare", 200), ("hat", 800)):
    with wave.open(f"{sys.argv[1]}/{name}.wav", "wb") as w:
        w.setnchannels(1); w.setsampwidth(2); w.setframerate(44100)
        w.writeframes(b"".join(struct.pack("<h", int(12000 * math.sin(2 * math.pi * hz * i / 44100) * math.exp(-i / 8000))) for i in range(22050)))
PY
writeSettings() {
    cat > "$2" << XML
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="machineSettings">
    <settings legacyScanDone="1" helpIntroSeen="1" exportRealtimeCapture="$1"/>
  </VALUE>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                 audioDeviceRate="48000.0" audioDeviceBufferSize="256"/>
  </VALUE>
  <VALUE name="pluginScanOffered" val="1"/>
</PROPERTIES>
XML
}
settings="$home/.config/daw-Tulo/daw-Tulo.settings"
writeSettings 0 "$settings"
# The settings of the second start, put in place once the first has quit.
writeSettings 1 "$home/capture.settings"

jackd --no-realtime -S -t 20000 -d dummy -r 48000 -p 256 > "$home/jackd.log" 2>&1 &
jackPid=$!
for _ in $(seq 1 100); do
    jack_lsp > /dev/null 2>&1 && break
    sleep 0.1
done
jack_lsp > /dev/null 2>&1 || { echo "the JACK server did not start" >&2; cat "$home/jackd.log" >&2; exit 1; }

xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" bash -c '
    program="$1"
    source "$2"
    pid=""
    startWindowManager "$TULO_FILE_DIALOGS_MANAGER" || fail "the window manager did not start"
    exports="$HOME/Documents/Tulo/Exports"

    # The main window (its title carries the project name and the modified mark).
    mainWindow() { xdotool search --name " - Tulo Studio\$" | head -n 1; }
    mainTitle() { xdotool getwindowname "$(mainWindow)"; }
    start() {
        "$program" > "$HOME/program$1.log" 2>&1 &
        pid=$!
        waitForWindow "Untitled - Tulo Studio" || fail "no window titled \"Untitled - Tulo Studio\""
        for _ in $(seq 1 300); do
            jack_lsp | grep -q "JUCEJack:out_1" && break
            sleep 0.1
        done
        # The stock kit fills the pads in the background.
        sleep 6
        # By its id: the title may carry the modified mark by now.
        window=$(mainWindow)
        xdotool windowfocus --sync "$window" 2> /dev/null || xdotool windowfocus "$window"
        waitForFocus "$(mainTitle)" 100 || fail "the window did not get the keyboard"
    }
    quit() {
        kill -INT "$pid"
        wait "$pid"
        pid=""
    }

    # A File menu item, clicked as a user clicks it: the menu, then the item at its height.
    # The File menu opened with a click, and its item at $1 clicked once the menu shows: a
    # click that comes before its window is there lands on the face beneath it. A menu that
    # did not show within 5 s (a machine busy with other runs) is clicked for again, as a user
    # does, and once more where that click closed a menu that came late.
    fileMenu() {
        local opened=""
        for _ in 1 2 3; do
            xdotool mousemove --window "$window" 24 11 click 1
            waitUntil windowTitled "menu" && opened=yes && break
        done
        [ -n "$opened" ] || fail "the File menu did not open"
        sleep 0.4
        xdotool mousemove --window "$window" 77 "$1" click 1
        gone "menu" || fail "the File menu stayed open after a click on its item"
    }
    openItem=103
    saveAsItem=223
    mixdownItem=299
    padItem=343

    # The id of the dialog titled $1 once it shows (within 10 s); empty when none did.
    dialogTitled() {
        for _ in $(seq 1 100); do
            windowTitled "$1" && break
            sleep 0.1
        done
        xdotool search --name "^$1\$" 2> /dev/null | head -n 1
    }
    gone() {
        for _ in $(seq 1 100); do
            windowTitled "$1" || return 0
            sleep 0.1
        done
        return 1
    }
    # The part of the screen shot $1 that the window $2 covered, as a box for convert.
    boxOf() {
        local info
        info=$(xwininfo -id "$1")
        echo "$(echo "$info" | sed -n "s/.*Width: *//p")x$(echo "$info" | sed -n "s/.*Height: *//p")+$(echo "$info" | sed -n "s/.*Absolute upper-left X: *//p")+$(echo "$info" | sed -n "s/.*Absolute upper-left Y: *//p")"
    }
    # How many pixels of the box $3 differ between the shots $1 and $2.
    differingPixels() {
        convert "$1" -crop "$3" +repage "$HOME/crop1.png"
        convert "$2" -crop "$3" +repage "$HOME/crop2.png"
        compare -metric AE -fuzz 3% "$HOME/crop1.png" "$HOME/crop2.png" null: 2>&1 | cut -d" " -f1
    }
    # The pad the face has selected (the first) and the LCD, in a shot of the main window.
    padBox=46x46+250+528
    lcdBox=160x55+697+145
    sameRegion() { [ "$(differingPixels "$1" "$2" "$3")" -le 20 ]; }

    # The dialog titled $2 that the action $1 opens, closed with Escape: nothing written, the
    # face shows where the dialog was without the mouse moving, and the next face key works.
    # The mouse at rest over the window where nothing lights under it: without a window manager
    # the keyboard follows it.
    restMouse() { xdotool mousemove --window "$window" 870 40; }
    # Escape as a hand presses it, where the keyboard is.
    pressEscape() {
        restMouse
        sleep 0.3
        xdotool key Escape
    }
    escapeCloses() {
        local title="$2" before="$HOME/before.png" after="$HOME/after.png" dialog box files
        restMouse
        sleep 0.5
        import -window root "$before"
        windowShot "$window" "$HOME/face-before.png"
        files=$(find "$HOME/Documents" -type f 2> /dev/null | sort)
        local modified
        modified=$(mainTitle)
        $1
        dialog=$(dialogTitled "$title")
        [ -n "$dialog" ] || fail "$title: no dialog opened"
        box=$(boxOf "$dialog")
        restMouse
        sleep 0.5
        xdotool key Escape
        gone "$title" || fail "$title: Escape did not close the dialog"
        sleep 1
        import -window root "$after"
        windowShot "$window" "$HOME/face-after.png"
        local stale
        stale=$(differingPixels "$before" "$after" "$box")
        [ "$stale" -le 200 ] || { cp "$after" "/tmp/stale-$$.png"; fail "$title: $stale pixels where the dialog was ($box) do not show the face"; }
        [ "$(find "$HOME/Documents" -type f 2> /dev/null | sort)" = "$files" ] || fail "$title: Escape wrote a file"
        [ "$(mainTitle)" = "$modified" ] || fail "$title: Escape changed the project ($(mainTitle))"
        sameRegion "$HOME/face-before.png" "$HOME/face-after.png" "$padBox" || fail "$title: Escape reached the face too"
    }
    # Escape on the face mutes the selected pad, and again unmutes it.
    padMuteKeyWorks() {
        windowShot "$window" "$HOME/pad0.png"
        xdotool key Escape
        sleep 1
        windowShot "$window" "$HOME/pad1.png"
        sameRegion "$HOME/pad0.png" "$HOME/pad1.png" "$padBox" && fail "$1: the face key after the dialog did nothing"
        xdotool key Escape
        sleep 1
        windowShot "$window" "$HOME/pad2.png"
        sameRegion "$HOME/pad0.png" "$HOME/pad2.png" "$padBox" || fail "$1: the face key did not unmute the pad"
    }

    start 1
    saveAs() { fileMenu $saveAsItem; }
    openProject() { fileMenu $openItem; }
    mixdown() { fileMenu $mixdownItem; }
    addFolder() { xdotool mousemove --window "$window" 77 92 click 1; }
    # Open first: once a pad is muted the project has changes, and Open asks about them.
    escapeCloses openProject "Open Project"
    padMuteKeyWorks "Open Project"
    escapeCloses saveAs "Save Project"
    padMuteKeyWorks "Save Project"
    escapeCloses mixdown "Export Mixdown"
    padMuteKeyWorks "Export Mixdown"
    xdotool key ctrl+l
    waitUntil libraryShown "$window" || fail "Ctrl+L did not open the library"
    escapeCloses addFolder "Add Folder to Library"
    # The next Escape on the face closes the library.
    xdotool key Escape
    waitUntil ! libraryShown "$window" || fail "Add Folder to Library: the face key after the dialog did nothing"

    # Export Pad, then Export Mixdown at once: each opens its dialog.
    for round in $(seq 1 10); do
        fileMenu $padItem
        dialog=$(dialogTitled "Export Pad")
        [ -n "$dialog" ] || fail "round $round: Export Pad opened no dialog"
        xdotool type "pad$round"
        xdotool key Return
        gone "Export Pad" || fail "round $round: the Export Pad dialog stayed"
        fileMenu $mixdownItem
        dialog=$(dialogTitled "Export Mixdown")
        [ -n "$dialog" ] || fail "round $round: Export Mixdown right after Export Pad opened no dialog"
        pressEscape
        gone "Export Mixdown" || fail "round $round: Escape did not close Export Mixdown"
    done
    for _ in $(seq 1 100); do
        [ -f "$exports/Pads/pad10.wav" ] || ls "$exports"/*/pad10.wav > /dev/null 2>&1 && break
        sleep 0.1
    done
    ls "$exports"/*/pad10.wav > /dev/null 2>&1 || fail "the pads were not exported: $(find "$exports" -type f)"
    # Export Mixdown twice in a row: the second opens its dialog while the first exports.
    fileMenu $mixdownItem
    dialog=$(dialogTitled "Export Mixdown")
    [ -n "$dialog" ] || fail "Export Mixdown opened no dialog"
    xdotool type "first"
    xdotool key Return
    gone "Export Mixdown" || fail "the Export Mixdown dialog stayed"
    fileMenu $mixdownItem
    dialog=$(dialogTitled "Export Mixdown")
    [ -n "$dialog" ] || fail "the second Export Mixdown in a row opened no dialog"
    pressEscape
    gone "Export Mixdown" || fail "Escape did not close the second Export Mixdown"

    # A sample dragged from the library onto the fifth pad, and dropped there.
    xdotool key ctrl+l
    waitUntil libraryShown "$window" || fail "Ctrl+L did not open the library the second time"
    addFolder
    dialog=$(dialogTitled "Add Folder to Library")
    [ -n "$dialog" ] || fail "Add Folder... opened no dialog"
    # The folder named in the file box of the dialog, as its list may still be filling (Documents
    # comes first once the exports made it).
    xdotool mousemove --window "$dialog" 310 436 click 1
    sleep 0.3
    xdotool type Samples
    xdotool mousemove --window "$dialog" 543 476 click 1
    gone "Add Folder to Library" || fail "the folder was not chosen"
    sleep 3
    # All Samples, opened, lists the three sounds; the second row is the kick.
    xdotool mousemove --window "$window" 73 260 click 1
    sleep 1
    windowShot "$window" "$HOME/drag0.png"
    xdotool mousemove --window "$window" 57 348 mousedown 1
    for step in $(seq 1 25); do
        xdotool mousemove --window "$window" $((57 + step * 20)) $((348 + step * 6))
        sleep 0.05
    done
    sleep 0.5
    windowShot "$window" "$HOME/drag1.png"
    xdotool mouseup 1
    sleep 2
    windowShot "$window" "$HOME/drag2.png"
    # Where the drag image shows: the picture of the row under the mouse, over the pads.
    sameRegion "$HOME/drag0.png" "$HOME/drag1.png" 270x44+488+470 && fail "no drag image showed while dragging"
    sameRegion "$HOME/drag0.png" "$HOME/drag2.png" 40x40+545+493 && fail "the drop left the fifth pad as it was"
    # Beside the fifth pad (now named after its sample) the face is as before the drag.
    for box in 50x44+488+470 165x44+592+470; do
        sameRegion "$HOME/drag0.png" "$HOME/drag2.png" "$box" || { cp "$HOME/drag2.png" "/tmp/drag-$$.png"; fail "the drag image stayed after the drop ($box)"; }
    done
    quit

    # With the real-time capture, a chosen Export Mixdown arms it: a second is refused on the
    # LCD, and the name the user goes on typing for it (E, L, M, Space and Return are face
    # keys) does nothing on the face.
    cp "$HOME/capture.settings" "$HOME/.config/daw-Tulo/daw-Tulo.settings"
    start 2
    mixdown
    dialog=$(dialogTitled "Export Mixdown")
    [ -n "$dialog" ] || fail "Export Mixdown to a capture opened no dialog"
    xdotool type "take"
    xdotool key Return
    gone "Export Mixdown" || fail "the capture dialog stayed"
    sleep 1
    restMouse
    sleep 0.5
    windowShot "$window" "$HOME/armed.png"
    armedTitle=$(mainTitle)
    mixdown
    sleep 1
    windowTitled "Export Mixdown" && fail "Export Mixdown opened a dialog with a capture armed"
    restMouse
    sleep 0.5
    windowShot "$window" "$HOME/refused.png"
    sameRegion "$HOME/armed.png" "$HOME/refused.png" "$lcdBox" && fail "the LCD did not say why Export Mixdown did not open"
    xdotool type --delay 80 "elm mix"
    xdotool key Return
    sleep 4
    windowShot "$window" "$HOME/typed.png"
    libraryShown "$window" && fail "the keys typed after the refusal opened the library"
    [ "$(mainTitle)" = "$armedTitle" ] || fail "the keys typed after the refusal changed the project"
    # The LCD may still say why, or be back at the prompt of the armed capture; nothing else
    # below the menu bar (whose titles show whether the window is active) moved.
    faceAsBefore() { [ "$(differingPixels "$1" "$HOME/typed.png" 894x640+0+26)" -le 200 ]; }
    faceAsBefore "$HOME/armed.png" || faceAsBefore "$HOME/refused.png" \
        || { cp "$HOME/typed.png" "/tmp/typed-$$.png"; fail "the keys typed after the refusal changed the face"; }
    quit

    [ -n "$managerPid" ] && kill "$managerPid" 2> /dev/null
    exit 0
' file-dialogs "$program" "$helpers"
status=$?
if cat "$home"/program*.log 2> /dev/null | grep -E "Leaked objects detected|JUCE Assertion failure"; then
    status=1
fi
[ "$status" -ne 0 ] && tail -n 20 "$home"/program*.log >&2
exit "$status"
