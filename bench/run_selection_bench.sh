#!/usr/bin/env bash
# Window list and overlay repaint benchmark on a private Xvfb display with
# openbox. Usage: bench/run_selection_bench.sh [build dir]   (after scripts/setup.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target selection_bench -j2 >/dev/null
source bench/private_display.sh

start_private_display 1920x1080
openbox --sm-disable >/dev/null 2>&1 &
bench_pids+=($!)
"$build/tests/tools/x_selection_owner" WM_S0 --wait 10 >/dev/null 2>&1 || true
QT_QPA_PLATFORM=xcb "$build/bench/selection_bench" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true || true
