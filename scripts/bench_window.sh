#!/usr/bin/env bash
# The windowed benchmark: the autopilot rides a level in a 1280x720 window (BENCH_WINDOW gives another size)
# drawn by Mesa's software renderer on a virtual X server, frames as fast as they come (no vsync, no pacing).
# Standard output gets the game's one JSON line (frame_ms_median is the figure to watch: under 16.7 ms is 60
# frames a second; render_scale is where the automatic scale ended, render_scale_min/max the range it
# covered); standard error gets the game's closing line and its render scale steps, or the end of its log
# when it failed.
# Usage: scripts/bench_window.sh [SCENE [more game arguments]]   (SCENE: level1 unless given)
#        BENCH_WINDOW=2400x1080 scripts/bench_window.sh             (a phone's screen; default 1280x720)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh" >&2
scene="${1:-level1}"
shift || true
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
status=0
size="${BENCH_WINDOW:-1280x720}"
[[ $size =~ ^[0-9]+x[0-9]+$ ]] || { echo "BENCH_WINDOW must be WIDTHxHEIGHT, e.g. 2400x1080" >&2; exit 2; }
xvfb-run -a -s "-screen 0 ${size}x24" "$root/build/twistgrip" --window "$size" --no-vsync \
    --scene "$scene" --benchmark --data-dir "$work/data" "$@" 2>"$work/log" || status=$?
if ((status == 0)); then
    grep -E '^(benchmark of |render scale )' "$work/log" >&2 || true
else
    tail -n 20 "$work/log" >&2
fi
exit "$status"
