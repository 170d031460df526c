#!/usr/bin/env bash
# Full-screen grab benchmark on private Xvfb displays of two sizes.
# Usage: bench/run_capture_bench.sh [build dir]   (after scripts/setup.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target capture_bench -j2 >/dev/null
source bench/private_display.sh

for size in 1920x1080 3840x2160; do
    start_private_display "$size"
    echo "== $size"
    QT_QPA_PLATFORM=xcb "$build/bench/capture_bench" --benchmark_repetitions=5 \
        --benchmark_report_aggregates_only=true --benchmark_min_time=1 || true
    stop_private_display
done
