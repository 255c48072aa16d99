#!/usr/bin/env bash
# Runs the standalone program on a virtual display with no sound card: its window shows
# "Untitled - Tulo Studio", a project named on the command line opens, a second start hands
# its project to the running program and ends (the test projects are named "gen 0" and
# "gen 1" inside), and SIGINT ends the program cleanly, without leaks or assertions. Each
# handed project opens from a copy in the temporary folder, which is gone once it has
# opened, while a user's own folder named like those copies, which the second project comes
# from, stays untouched.
# Usage: standalone-session.sh <program> <project saver>
set -uo pipefail

program="$(realpath "$1")"
saver="$(realpath "$2")"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home"
export TMPDIR="$home/tmp"
mkdir -p "$TMPDIR/tulo-incoming-mine"
echo "user data" > "$TMPDIR/tulo-incoming-mine/kit.sp12"

(cd "$home" && "$saver" first.tulo 0 1 && "$saver" "$TMPDIR/tulo-incoming-mine/second.tulo" 1 1) > "$home/saver.log" 2>&1 || {
    echo "could not make the test projects" >&2
    cat "$home/saver.log" >&2
    exit 1
}

xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" bash -c '
    program="$1"
    waitForTitle() {
        for _ in $(seq 1 300); do
            if xwininfo -root -tree 2>/dev/null | grep -qF "\"$1\""; then
                return 0
            fi
            sleep 0.1
        done
        echo "no window titled \"$1\"" >&2
        xwininfo -root -tree 2>/dev/null | grep -F "Tulo" >&2
        return 1
    }
    fail() { kill -KILL "$pid" 2>/dev/null; exit 1; }
    # The copy the log names for a handed project, gone within 10 s of its open.
    copyRemoved() {
        local copy
        copy=$(grep -F "[Tulo:Files] $1 handed over as " "$HOME/program.log" | tail -n 1 | sed "s/.* handed over as //")
        case "$copy" in
            "$TMPDIR"/tulo-incoming-*/*) ;;
            *) echo "$1 was not handed over as a copy in the temporary folder (\"$copy\")" >&2; return 1 ;;
        esac
        for _ in $(seq 1 100); do
            [ -e "$(dirname "$copy")" ] || return 0
            sleep 0.1
        done
        echo "the copy of $1 is still there: $copy" >&2
        return 1
    }

    "$program" > "$HOME/untitled.log" 2>&1 &
    pid=$!
    waitForTitle "Untitled - Tulo Studio" || fail
    kill -INT "$pid"
    wait "$pid" || { echo "the untitled run ended with $?" >&2; exit 1; }

    "$program" "$HOME/first.tulo" > "$HOME/program.log" 2>&1 &
    pid=$!
    waitForTitle "gen 0 - Tulo Studio" || fail
    copyRemoved "$HOME/first.tulo" || fail

    second="$TMPDIR/tulo-incoming-mine/second.tulo"
    timeout 30 "$program" "$second" > "$HOME/second.log" 2>&1 || { echo "the second start ended with $?" >&2; fail; }
    waitForTitle "gen 1 - Tulo Studio" || fail
    copyRemoved "$second" || fail

    kill -INT "$pid"
    wait "$pid"
' session "$program"
status=$?

if [ "$(cat "$TMPDIR/tulo-incoming-mine/kit.sp12" 2>/dev/null)" != "user data" ]; then
    echo "the user's own tulo-incoming-mine folder was touched" >&2
    status=1
fi
leftover=$(find "$TMPDIR" -mindepth 1 -maxdepth 1 -name "tulo-incoming-*" ! -name "tulo-incoming-mine")
if [ -n "$leftover" ]; then
    echo "copies left in the temporary folder: $leftover" >&2
    status=1
fi
for original in "$home/first.tulo" "$TMPDIR/tulo-incoming-mine/second.tulo"; do
    [ -f "$original" ] || { echo "$original is gone" >&2; status=1; }
done

for log in "$home"/*.log; do
    if grep -E "Leaked objects detected|JUCE Assertion failure" "$log"; then
        echo "in $(basename "$log")" >&2
        status=1
    fi
done
if [ "$status" -ne 0 ]; then
    echo "the session failed with status $status" >&2
    tail -n 20 "$home"/program.log >&2 2>/dev/null
fi
exit "$status"
