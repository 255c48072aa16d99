# Helpers of the scripts that drive the standalone program's window on a virtual display;
# sourced inside their xvfb-run shell.

# True while a top-level window has exactly this title.
windowTitled() { xwininfo -root -tree 2> /dev/null | grep -qF "\"$1\""; }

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
        notice=$(xdotool search --name "^No audio device$" | head -n 1)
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
        offer=$(xdotool search --name "^Scan for plugins" | head -n 1)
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
