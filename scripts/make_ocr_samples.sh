#!/usr/bin/env bash
# Renders the text-recognition sample set (committed): tests/data/ocr/tuning,
# the half the recognition is tuned on, and tests/data/ocr/validation, the
# half only ever measured. The first generator's samples all belong to the
# tuning half; the screen generator alternates its variants between the two.
# With --dense FOLDER: the 1920x1080 text-dense capture the benchmark uses.
set -euo pipefail

cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target make_ocr_samples make_screen_samples >/dev/null
if [[ ${1:-} == --dense ]]; then
    QT_QPA_PLATFORM=offscreen build/tests/tools/make_ocr_samples --dense "${2:?usage: make_ocr_samples.sh [--dense FOLDER]}"
else
    QT_QPA_PLATFORM=offscreen build/tests/tools/make_ocr_samples tests/data/ocr/tuning
    QT_QPA_PLATFORM=offscreen build/tests/tools/make_screen_samples tests/data/ocr/tuning tests/data/ocr/validation
fi
