#!/usr/bin/env bash
# Renders the sensitive-text sample set (committed): tests/data/sensitive/tuning,
# the half the detectors are tuned on, and tests/data/sensitive/validation, the
# half only ever measured; variants alternate between the two by position.
# With --dense FOLDER: the 1920x1080 desktop the benchmark times.
set -euo pipefail

cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target make_sensitive_samples >/dev/null
if [[ ${1:-} == --dense ]]; then
    QT_QPA_PLATFORM=offscreen build/tests/tools/make_sensitive_samples --dense "${2:?usage: make_sensitive_samples.sh [--dense FOLDER]}"
else
    rm -rf tests/data/sensitive
    QT_QPA_PLATFORM=offscreen build/tests/tools/make_sensitive_samples tests/data/sensitive/tuning tests/data/sensitive/validation
fi
