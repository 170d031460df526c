#!/usr/bin/env bash
# CPU time of the one-shot verbs that recognise (`velkin-snap ocr IMAGE`,
# `velkin-snap redact IMAGE --list`, one process per image as a user runs
# them) against plain `tesseract IMAGE stdout`, all with OMP_THREAD_LIMIT=1,
# image by image on tests/data/ocr/validation, the commands taking turns on
# every image and round; children included (perf stat's task-clock). Then
# where the fixed part of each call goes: process start-up alone, and the
# model's loading (tesseract on a page without text, which velkin-snap does
# not read at all).
# Usage: bench/run_oneshot_cpu_bench.sh [build dir] [rounds]   (after scripts/setup.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rounds=${2:-3}
cmake --build "$build" --target velkin-snap velkin-snap-ocr-worker -j2 >/dev/null
export OMP_THREAD_LIMIT=1
snap="$build/src/app/velkin-snap"
worker="$build/src/app/velkin-snap-ocr-worker"

cpu_ms() { # COMMAND...: task-clock in ms, children included, output discarded
    local out
    out=$(mktemp)
    perf stat -x, -e task-clock -o "$out" "$@" >/dev/null 2>&1 || true
    awk -F, '/task-clock/ { printf "%.1f\n", $1 }' "$out"
    rm -f "$out"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

images=(tests/data/ocr/validation/*.png)
declare -A sums
for ((r = 1; r <= rounds; ++r)); do
    t=0 o=0 d=0
    for image in "${images[@]}"; do
        t=$(awk -v a="$t" -v b="$(cpu_ms tesseract "$image" stdout)" 'BEGIN { print a + b }')
        o=$(awk -v a="$o" -v b="$(cpu_ms "$snap" ocr "$image")" 'BEGIN { print a + b }')
        d=$(awk -v a="$d" -v b="$(cpu_ms "$snap" redact "$image" --list)" 'BEGIN { print a + b }')
    done
    sums[tesseract]+="$t " sums[ocr]+="$o " sums[redact]+="$d "
    printf 'round %d: tesseract %.2f s, ocr %.2f s, redact --list %.2f s\n' "$r" "$(awk -v v="$t" 'BEGIN { print v / 1000 }')" \
        "$(awk -v v="$o" 'BEGIN { print v / 1000 }')" "$(awk -v v="$d" 'BEGIN { print v / 1000 }')"
done
tm=$(printf '%s\n' ${sums[tesseract]} | median)
echo "### CPU time, all ${#images[@]} images, median of $rounds rounds"
for name in tesseract ocr redact; do
    m=$(printf '%s\n' ${sums[$name]} | median)
    awk -v n="$name" -v m="$m" -v t="$tm" 'BEGIN { printf "%-10s %6.2f s  %.2f x tesseract\n", n, m / 1000, m / t }'
done

blank=$(mktemp --suffix=.png)
QT_QPA_PLATFORM=offscreen "$snap" --version >/dev/null 2>&1 || true
printf 'P5\n50 50\n255\n' >"$blank.pgm"
head -c 2500 /dev/zero | tr '\0' '\377' >>"$blank.pgm"
convert "$blank.pgm" "$blank" 2>/dev/null || cp "$blank.pgm" "$blank"
echo "### Fixed part of one call, median of 15 (ms CPU)"
fixed() {
    local label=$1
    shift
    local runs=()
    for ((i = 0; i < 15; ++i)); do runs+=("$(cpu_ms "$@")"); done
    printf '%-58s %6.1f\n' "$label" "$(printf '%s\n' "${runs[@]}" | median)"
}
fixed "velkin-snap --version (start-up of the command)" "$snap" --version
fixed "recognition worker, no request (start-up of the worker)" "$worker" </dev/null
fixed "tesseract --version (start-up)" tesseract --version
fixed "tesseract on a 50x50 white page (start-up + model)" tesseract "$blank" stdout
fixed "velkin-snap ocr on a 50x50 white page (no model needed)" "$snap" ocr "$blank"
rm -f "$blank" "$blank.pgm"
