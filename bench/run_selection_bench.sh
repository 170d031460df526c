#!/usr/bin/env bash
# Window list and overlay repaint benchmark on a private Xvfb display with
# openbox. Usage: bench/run_selection_bench.sh [build dir]   (after scripts/setup.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target selection_bench -j2 >/dev/null

display=""
for n in $(seq 150 190); do
    if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then display=$n; break; fi
done
Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do DISPLAY=":$display" xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
DISPLAY=":$display" openbox --sm-disable >/dev/null 2>&1 &
wm=$!
DISPLAY=":$display" "$build/tests/tools/x_selection_owner" WM_S0 --wait 10 >/dev/null 2>&1 || true
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$build/bench/selection_bench" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true || true
kill "$wm" "$xvfb"
wait "$wm" "$xvfb" 2>/dev/null || true
