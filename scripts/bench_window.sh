#!/usr/bin/env bash
# The windowed benchmark: the autopilot rides a level in a 1280x720 window drawn by Mesa's software renderer
# on a virtual X server, frames as fast as they come (no vsync, no pacing). Standard output gets the game's
# one JSON line (frame_ms_median is the figure to watch: under 16.7 ms is 60 frames a second); standard
# error gets the game's closing line, or the end of its log when it failed.
# Usage: scripts/bench_window.sh [SCENE [more game arguments]]   (SCENE: level1 unless given)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh" >&2
scene="${1:-level1}"
shift || true
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
status=0
xvfb-run -a -s "-screen 0 1280x720x24" "$root/build/twistgrip" --window 1280x720 --no-vsync \
    --scene "$scene" --benchmark --data-dir "$work/data" "$@" 2>"$work/log" || status=$?
if ((status == 0)); then
    grep '^benchmark of ' "$work/log" >&2 || true
else
    tail -n 20 "$work/log" >&2
fi
exit "$status"
