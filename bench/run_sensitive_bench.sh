#!/usr/bin/env bash
# Sensitive text: quality of the findings on both halves of the planted-secret
# samples (tests/data/sensitive: tuning, then validation), the time of
# finding them on a 1920x1080 desktop against the snap's own recognition on
# the same worker, and the one-shot command-line verbs (`velkin-snap ocr`,
# `velkin-snap redact --list`) against plain `tesseract` image by image.
# Usage: bench/run_sensitive_bench.sh [build dir] [repeats] [earlier velkin-snap]
#   (after scripts/setup.sh; the third argument times an earlier build's
#   `ocr` in the same run, its worker beside it)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
repeats=${2:-3}
earlier=${3:-}
cmake --build "$build" --target velkin-snap velkin-snap-ocr-worker sensitive_score make_sensitive_samples -j2 >/dev/null

worker="$build/src/app/velkin-snap-ocr-worker"
score="$build/tests/tools/sensitive_score"
echo "### Findings"
"$score" "$worker" tests/data/sensitive/tuning tests/data/sensitive/validation

dense="$build/bench/sensitive-dense"
QT_QPA_PLATFORM=offscreen "$build/tests/tools/make_sensitive_samples" --dense "$dense" >/dev/null 2>&1
echo "### 1920x1080 desktop"
"$score" "$worker" --time "$repeats" "$dense"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
seconds() {
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}
# One process per image, the commands taking turns on every image and
# every repeat so that load from elsewhere falls on all alike.
declare -A total
names=(tesseract ocr redact)
[[ -n $earlier ]] && names+=(earlier-ocr)
for name in "${names[@]}"; do total[$name]=0; done
images=(tests/data/ocr/validation/*.png)
for image in "${images[@]}"; do
    declare -A runs=()
    for name in "${names[@]}"; do runs[$name]=""; done
    for ((i = 0; i < repeats; ++i)); do
        runs[tesseract]+="$(seconds env OMP_THREAD_LIMIT=1 tesseract "$image" stdout) "
        runs[ocr]+="$(seconds "$build/src/app/velkin-snap" ocr "$image") "
        runs[redact]+="$(seconds "$build/src/app/velkin-snap" redact "$image" --list) "
        [[ -n $earlier ]] && runs[earlier-ocr]+="$(seconds "$earlier" ocr "$image") "
    done
    for name in "${names[@]}"; do
        m=$(printf '%s\n' ${runs[$name]} | median)
        total[$name]=$(awk -v a="${total[$name]}" -v b="$m" 'BEGIN { print a + b }')
    done
done
echo "### One process per image: tests/data/ocr/validation (${#images[@]} images), sum of per-image medians of $repeats runs"
for name in "${names[@]}"; do
    awk -v n="$name" -v t="${total[$name]}" -v p="${total[tesseract]}" 'BEGIN { printf "%-12s %7.2f s  %.2f x tesseract\n", n, t, t / p }'
done
