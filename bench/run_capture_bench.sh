#!/usr/bin/env bash
# Full-screen grab benchmark on private Xvfb displays of two sizes.
# Usage: bench/run_capture_bench.sh [build dir]   (after scripts/setup.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target capture_bench -j2 >/dev/null

for size in 1920x1080 3840x2160; do
    display=""
    for n in $(seq 150 190); do
        if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then display=$n; break; fi
    done
    Xvfb ":$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 50); do DISPLAY=":$display" xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    echo "== $size"
    DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$build/bench/capture_bench" --benchmark_repetitions=5 \
        --benchmark_report_aggregates_only=true --benchmark_min_time=1 || true
    kill "$xvfb"
    wait "$xvfb" 2>/dev/null || true
done
