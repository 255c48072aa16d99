#!/usr/bin/env bash
# Times Hydrogen's command-line export (h2cli, Debian's hydrogen package) of a song shaped like
# the export benchmark's, at each rate given (default 44100 and 48000), `runs` times each (5),
# printing the process's CPU (user + system, every thread) and wall seconds and the song's
# seconds per CPU second. Usage: tools/hydrogen-export/measure.sh [runs] [rate...]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
runs="${1:-5}"
shift || true
rates=("$@")
[ ${#rates[@]} -gt 0 ] || rates=(44100 48000)

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 "$here/make_song.py" "$work/walk.h2song"

for rate in "${rates[@]}"; do
    for ((run = 1; run <= runs; ++run)); do
        rm -f "$work/out.wav"
        /usr/bin/time -f "%U %S %e" -o "$work/time" h2cli -s "$work/walk.h2song" -o "$work/out.wav" -r "$rate" -b 24 > "$work/log" 2>&1
        read -r user system wall < "$work/time"
        frames=$(python3 -c "import wave,sys; w=wave.open(sys.argv[1]); print(w.getnframes())" "$work/out.wav" 2>/dev/null || echo 0)
        python3 - "$rate" "$user" "$system" "$wall" "$frames" <<'PY'
import sys
rate, user, system, wall, frames = float(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5])
seconds = frames / rate
cpu = user + system
print(f"rate {rate:.0f}: song {seconds:.1f} s, cpu {cpu:.2f} s, wall {wall:.2f} s, x_realtime_cpu {seconds / cpu:.1f}")
PY
    done
done
