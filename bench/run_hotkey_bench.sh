#!/usr/bin/env bash
# Hot-key registration benchmark on a private Xvfb display.
# Usage: bench/run_hotkey_bench.sh [build dir]   (after scripts/setup.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target hotkey_bench -j2 >/dev/null
source bench/private_display.sh

start_private_display 1920x1080
"$build/bench/hotkey_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_min_time=1
