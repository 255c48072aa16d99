#!/usr/bin/env bash
# Starts the standalone program on a virtual display with no sound card, reads its window
# back from the screen once the main screen is drawn and checks what it shows: the machine's
# dark ground around the face and the face's light title band. Then it interrupts the program,
# which must quit cleanly, without leaks or assertions.
# Usage: standalone-main-screen.sh <program>
set -uo pipefail

program="$1"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home"

xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" bash -c '
    "$1" > "$HOME/program.log" 2>&1 &
    pid=$!
    for _ in $(seq 1 200); do
        # The largest window of that name: a first-start prompt may have it too.
        window=$(xwininfo -root -tree 2>/dev/null | grep "\"Tulo Studio\"" | awk "{ for (i = 2; i <= NF; ++i) if (\$i ~ /^[0-9]+x[0-9]+\+/) { split (\$i, d, /[x+]/); print d[1] * d[2], \$1 } }" | sort -n | tail -n 1 | awk "\$1 > 250000 { print \$2 }")
        if [ -n "$window" ]; then
            sleep 2 # the first layout and paint
            import -window "$window" "$HOME/window.png"
            kill -INT "$pid"
            wait "$pid"
            exit $?
        fi
        sleep 0.1
    done
    echo "no window appeared" >&2
    kill -KILL "$pid"
    exit 1
' main-screen "$program"
status=$?

if grep -E "Leaked objects detected|JUCE Assertion failure" "$home/program.log"; then
    exit 1
fi
if [ "$status" -ne 0 ]; then
    echo "the program ended with status $status" >&2
    cat "$home/program.log" >&2
    exit "$status"
fi

# The mean brightness (0..1) of a band of the window given in per cent of its size.
brightness() {
    local w h
    read -r w h < <(identify -format "%w %h" "$home/window.png")
    local x=$((w * $1 / 100)) y=$((h * $2 / 100)) bw=$((w * $3 / 100)) bh=$((h * $4 / 100))
    convert "$home/window.png" -alpha off -crop "${bw}x${bh}+${x}+${y}" -colorspace Gray -format "%[fx:mean]" info:
}
# Between the menu bar and the face: the machine's ground (a dark table picture).
ground=$(brightness 17 5 80 4)
# The face's light title band near its top.
face=$(brightness 20 12 60 2)
echo "window: $(identify -format "%w x %h" "$home/window.png"), ground $ground, face band $face"
if ! awk -v g="$ground" -v f="$face" 'BEGIN { exit !(g > 0.02 && g < 0.45 && f > 0.55) }'; then
    echo "the main screen does not show: a dark ground above a light face band was expected" >&2
    exit 1
fi
