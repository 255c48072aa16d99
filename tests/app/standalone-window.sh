# Helpers of the scripts that drive the standalone program's window on a virtual display;
# sourced inside their xvfb-run shell (and before it, for the checks of what the run needs).

# Exits 77 (skipped) unless every tool named is installed, or where the desktop's own file
# dialog (zenity, kdialog) is: the program's choosers are then its dialogs.
skipWithoutTools() {
    for tool in "$@"; do
        if ! command -v "$tool" > /dev/null; then
            echo "skipped: $tool is not installed (scripts/packages.txt)"
            exit 77
        fi
    done
    for desktopDialog in zenity kdialog; do
        if command -v "$desktopDialog" > /dev/null; then
            echo "skipped: $desktopDialog is installed, and the program's choosers are its dialogs"
            exit 77
        fi
    done
}

# Ends the run as failed with the message $1: the windows on the screen listed, the program
# ($pid) killed, the window manager ($managerPid) stopped.
fail() {
    echo "$1" >&2
    xwininfo -root -children 2> /dev/null | grep "\"" >&2
    [ -n "${pid:-}" ] && kill -KILL "$pid" 2> /dev/null
    [ -n "${managerPid:-}" ] && kill "$managerPid" 2> /dev/null
    exit 1
}

# True while a window with exactly this title shows. A closed window the program has not yet
# destroyed stays in the tree, unmapped: a key sent to it would land in the window that has the
# keyboard then.
windowTitled() {
    local id
    for id in $(xdotool search --onlyvisible --name "$1" 2> /dev/null); do
        [ "$(xdotool getwindowname "$id" 2> /dev/null)" = "$1" ] && return 0
    done
    return 1
}

# Waits up to 30 s for a window titled $1; false when none came.
waitForWindow() {
    for _ in $(seq 1 300); do
        windowTitled "$1" && return 0
        sleep 0.1
    done
    windowTitled "$1"
}

# Presses Escape at the box $1 until no window is titled $2; false when one stays 30 s.
# xdotool presses through XTest while the box holds the keyboard but sends the release to the
# box alone once the focus has moved on: the key would stay down on the server and repeat into
# the window that has the keyboard then (Escape mutes a pad there), so each press is let go on
# the server too. A loaded machine may be busy for seconds when the key comes, and a press
# that comes as the box closes reaches the machine's window: the key is pressed again only
# after 10 s. Focusing the box again could land after it closed and gave the keyboard back to
# the machine's window, and leave the keyboard nowhere once it is gone.
escapeBox() {
    xdotool windowfocus "$1" 2> /dev/null
    for attempt in $(seq 1 300); do
        [ $((attempt % 100)) -eq 1 ] && xdotool key --window "$1" Escape keyup Escape 2> /dev/null
        windowTitled "$2" || return 0
        sleep 0.1
    done
    return 1
}

# A start without an audio device says so once, before the plug-in scan offer; "Later" lets
# the start go on. $1: how many tenths of a second to look for the notice. False when it
# stays.
dismissDeviceNotice() {
    local notice=""
    for _ in $(seq 1 "${1:-1}"); do
        notice=$(xdotool search --onlyvisible --name "^No audio device$" | head -n 1)
        [ -n "$notice" ] && break
        sleep 0.1
    done
    [ -n "$notice" ] || return 0
    escapeBox "$notice" "No audio device"
}

# The first start offers a plug-in scan; declined, it asks nothing more. $1: how many tenths of
# a second to look for the offer. False when it stays.
declineScanOffer() {
    local offer=""
    for _ in $(seq 1 "${1:-1}"); do
        offer=$(xdotool search --onlyvisible --name "^Scan for plugins" | head -n 1)
        [ -n "$offer" ] && break
        sleep 0.1
    done
    [ -n "$offer" ] || return 0
    escapeBox "$offer" "Scan for plugins?"
}

# Gives the keyboard focus to the window titled exactly $1 and prints its id.
focusWindow() {
    local window
    window=$(xdotool search --name "^$1\$" | head -n 1)
    xdotool windowfocus --sync "$window" 2> /dev/null || xdotool windowfocus "$window"
    echo "$window"
}

# True once the window titled exactly $1 holds the keyboard focus; $2: how many tenths of a
# second to wait for it.
waitForFocus() {
    local window
    window=$(xdotool search --name "^$1\$" | head -n 1)
    [ -n "$window" ] || return 1
    for _ in $(seq 1 "${2:-1}"); do
        [ "$(xdotool getwindowfocus 2> /dev/null)" = "$window" ] && return 0
        sleep 0.1
    done
    return 1
}

# The first start's boxes answered: the notice of a missing audio device where there is none,
# and the plug-in scan offer, declined. $1: how many tenths of a second to wait for the offer.
# False when a box stays or the offer never came.
answerFirstStart() {
    for _ in $(seq 1 "${1:-300}"); do
        if windowTitled "No audio device"; then
            dismissDeviceNotice 1 || return 1
        fi
        if windowTitled "Scan for plugins?"; then
            declineScanOffer 1
            return
        fi
        sleep 0.1
    done
    return 1
}

# Starts the window manager $1 (none when empty) and waits up to 10 s for it to manage the
# screen; its process id in managerPid. False when it did not.
startWindowManager() {
    managerPid=""
    [ -n "$1" ] || return 0
    "$1" > "$HOME/manager.log" 2>&1 &
    managerPid=$!
    for _ in $(seq 1 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id" && return 0
        sleep 0.1
    done
    return 1
}

# Where the library panel's search box lies in the program's window at its first size, with
# the panel open, and the colours that tell its state: the field's fill (0x333333) and the
# outline of a field with the keyboard (the accent blue, 0x2796dd).
searchBoxX=102
searchBoxY=135
searchBoxFill="51,51,51"
keyboardOutline="39,150,221"

# Saves a shot of the window $1 as the image $2.
windowShot() { import -window "$1" "$2" 2> /dev/null; }

# The colour of the pixel at $2,$3 of the image $1, as "r,g,b".
pixelAt() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:; }

# True while the window $1 shows the library panel.
libraryShown() {
    windowShot "$1" "$HOME/library.png" && [ "$(pixelAt "$HOME/library.png" $searchBoxX $searchBoxY)" = "$searchBoxFill" ]
}

# True while the library's search box in the window $1 shows that it holds the keyboard.
searchBoxHasKeys() {
    windowShot "$1" "$HOME/library.png" && [ "$(pixelAt "$HOME/library.png" $searchBoxX $((searchBoxY - 17)))" = "$keyboardOutline" ]
}

# Waits up to $3 tenths of a second (5 s by default) until the check $1 on the window $2
# holds; with "!" before the check, until it no longer holds. False when it never did.
waitUntil() {
    local negate=""
    [ "$1" = "!" ] && negate=yes && shift
    for _ in $(seq 1 "${3:-50}"); do
        if "$1" "$2"; then
            [ -z "$negate" ] && return 0
        else
            [ -n "$negate" ] && return 0
        fi
        sleep 0.1
    done
    return 1
}

# Busy loops beside a run, as many as $1 (one a core by default); their ids in loadPids, for
# stopBusyLoops.
loadPids=()
startBusyLoops() {
    for _ in $(seq 1 "${1:-$(nproc)}"); do
        (while :; do :; done) &
        loadPids+=($!)
    done
}
stopBusyLoops() {
    for busy in "${loadPids[@]}"; do kill "$busy" 2> /dev/null; done
    loadPids=()
}

# Where the first start's help intro shows in the program's window at its first size, the
# library panel open: a point of its bubble (filled 0x262626) and its "Got it" button.
introBubbleX=476
introBubbleY=200
introBubbleFill="38,38,38"
introButtonX=750
introButtonY=183

# True while the window $1 shows the help intro.
introShown() {
    windowShot "$1" "$HOME/intro.png" && [ "$(pixelAt "$HOME/intro.png" $introBubbleX $introBubbleY)" = "$introBubbleFill" ]
}

# The first start's help intro, answered as a new user answers it: its "Got it" clicked once it
# shows in the window $1 (within 10 s). False when it never showed or stayed.
putIntroAway() {
    waitUntil introShown "$1" 100 || return 1
    for _ in $(seq 1 3); do
        xdotool mousemove --window "$1" $introButtonX $introButtonY click 1
        waitUntil ! introShown "$1" 30 && return 0
    done
    return 1
}
