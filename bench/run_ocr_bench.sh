#!/usr/bin/env bash
# Text-recognition benchmark: error rates on the sample set and times on a
# 1920x1080 text-dense capture, for `velkin-snap ocr` and for the plain
# `tesseract IMAGE stdout` command with its default settings, in one run.
# Usage: bench/run_ocr_bench.sh [build dir] [repeats]   (after scripts/setup.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
repeats=${2:-5}
cmake --build "$build" --target velkin-snap velkin-snap-ocr-worker ocr_score make_ocr_samples -j2 >/dev/null

dense="$build/bench/ocr-dense"
QT_QPA_PLATFORM=offscreen "$build/tests/tools/make_ocr_samples" --dense "$dense" >/dev/null 2>&1

score="$build/tests/tools/ocr_score"
velkin=("$build/src/app/velkin-snap" ocr)
# The plain command gets the environment it would have by default: OpenMP
# free to use every core.
plain=(env -u OMP_THREAD_LIMIT tesseract {} stdout)

# Each image goes to the commands in turn, so that load from elsewhere on the
# machine falls on all of them alike. The last row runs the plain command with
# OpenMP limited to one thread, as the app runs its worker.
summary() { grep -vE '^\S+\.png '; }
echo "### sample set (tests/data/ocr)"
"$score" tests/data/ocr -- "${velkin[@]}" -- "${plain[@]}" -- env OMP_THREAD_LIMIT=1 tesseract {} stdout | summary
echo "### 1920x1080 text-dense capture, $repeats runs each"
"$score" --repeat "$repeats" "$dense" -- "${velkin[@]}" -- "${plain[@]}" -- env OMP_THREAD_LIMIT=1 tesseract {} stdout |
    summary
