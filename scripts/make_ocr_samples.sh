#!/usr/bin/env bash
# Renders the text-recognition sample set into tests/data/ocr (committed), or
# with --dense FOLDER the 1920x1080 text-dense capture the benchmark uses.
set -euo pipefail

cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target make_ocr_samples >/dev/null
if [[ ${1:-} == --dense ]]; then
    QT_QPA_PLATFORM=offscreen build/tests/tools/make_ocr_samples --dense "${2:?usage: make_ocr_samples.sh [--dense FOLDER]}"
else
    QT_QPA_PLATFORM=offscreen build/tests/tools/make_ocr_samples tests/data/ocr
fi
