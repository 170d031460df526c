#!/usr/bin/env bash
# Text-recognition benchmark: error rates and times of `velkin-snap ocr`
# against the plain `tesseract IMAGE stdout` command with OpenMP limited to
# one thread, in one run, on the two halves of the sample set (tuning: what
# the page preparation was tuned on; validation: never tuned on), per kind of
# screen, and on a 1920x1080 text-dense capture.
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
plain=(env OMP_THREAD_LIMIT=1 tesseract)

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
seconds() { # COMMAND...: wall time of one run, output discarded
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}
plain_each() { for image in "$@"; do "${plain[@]}" "$image" stdout; done; }
plain_list() {
    local list
    list=$(mktemp)
    printf '%s\n' "$@" >"$list"
    "${plain[@]}" "$list" stdout
    rm -f "$list"
}

# One process per image, as for a single snap: each image goes to the
# commands in turn, so that load from elsewhere on the machine falls on both
# alike. Per-image rows are left out; the per-kind rows stay.
summary() { grep -vE '^\S+\.png '; }
for half in tuning validation; do
    echo "### $half half (tests/data/ocr/$half): one process per image, $repeats runs each"
    "$score" --repeat "$repeats" "tests/data/ocr/$half" -- "${velkin[@]}" -- "${plain[@]}" {} stdout | summary
done

# A series of snaps: the app keeps one worker for all of them. `velkin-snap
# ocr` with every image of a half against the plain command once per image and
# once with the list of images (its own batch mode), interleaved, medians.
for half in tuning validation; do
    images=(tests/data/ocr/"$half"/*.png)
    ours=() each=() list=()
    for ((i = 0; i < repeats; ++i)); do
        ours+=("$(seconds "${velkin[@]}" "${images[@]}")")
        each+=("$(seconds plain_each "${images[@]}")")
        list+=("$(seconds plain_list "${images[@]}")")
    done
    echo "### $half half, all ${#images[@]} images in a row: median total time of $repeats runs"
    printf 'velkin-snap ocr (one worker)        %.2f s\n' "$(printf '%s\n' "${ours[@]}" | median)"
    printf 'tesseract, one process per image   %.2f s\n' "$(printf '%s\n' "${each[@]}" | median)"
    printf 'tesseract, one process, image list %.2f s\n' "$(printf '%s\n' "${list[@]}" | median)"
    echo
done

echo "### 1920x1080 text-dense capture, $repeats runs each"
"$score" --repeat "$repeats" "$dense" -- "${velkin[@]}" -- "${plain[@]}" {} stdout | summary
