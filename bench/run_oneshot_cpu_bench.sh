#!/usr/bin/env bash
# CPU time of the command-line verbs that recognise (`velkin-snap ocr IMAGE`,
# `velkin-snap redact IMAGE --list`, one command per image as a user or a
# script runs them, no instance running) against plain
# `tesseract IMAGE stdout`, all with OMP_THREAD_LIMIT=1, image by image on
# tests/data/ocr/validation, the commands taking turns on every image and
# round.
#
# The commands share a recognition worker that stays after them (60 s by
# default). Its CPU is counted whole: every round starts with no worker (a
# fresh runtime folder for each verb), so the first command of the round
# starts it and loads the model. A command's CPU is perf stat's task-clock,
# children included, and perf counts the worker the first command started
# (a descendant) up to that command's end; the worker's utime + stime
# (/proc/PID/stat, every thread) at that moment is the part counted already,
# and what it spends from there to the round's end is added. For comparison
# the same `ocr` with VELKIN_OCR_WORKER_IDLE_SECONDS=0 (a worker of its own
# per command), and a first call alone: each image in a fresh runtime folder,
# so that every call starts and loads a worker (perf counts both).
# Then where the fixed part of each call goes.
# Usage: bench/run_oneshot_cpu_bench.sh [build dir] [rounds]   (after scripts/setup.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rounds=${2:-3}
cmake --build "$build" --target velkin-snap velkin-snap-ocr-worker -j2 >/dev/null
export OMP_THREAD_LIMIT=1
snap="$build/src/app/velkin-snap"
worker="$build/src/app/velkin-snap-ocr-worker"
# shellcheck source=bench/cpu_time.sh
source bench/cpu_time.sh
session=$(mktemp -d)
trap 'pkill -f "ocr-worker --shared $session/" || true; rm -rf "$session"' EXIT
fresh_runtime() { local dir; dir=$(mktemp -d -p "$session"); chmod 700 "$dir"; echo "$dir"; }
shared_worker_of() { pgrep -f "ocr-worker --shared $1/" | head -n 1 || true; }
worker_ms() { # the CPU so far of the shared worker in runtime folder $1
    local pid
    pid=$(shared_worker_of "$1")
    [[ -n $pid ]] && process_ms "$pid" || echo 0
}
end_worker() { local pid; pid=$(shared_worker_of "$1"); [[ -z $pid ]] || kill "$pid" 2>/dev/null || true; }

images=(tests/data/ocr/validation/*.png)
names=(tesseract ocr redact ocr-own-worker)
declare -A sums
for ((r = 1; r <= rounds; ++r)); do
    declare -A round=([tesseract]=0 [ocr]=0 [redact]=0 [ocr-own-worker]=0)
    ocr_runtime=$(fresh_runtime) redact_runtime=$(fresh_runtime)
    ocr_counted="" redact_counted=""
    for image in "${images[@]}"; do
        round[tesseract]=$(add "${round[tesseract]}" "$(cpu_ms tesseract "$image" stdout)")
        round[ocr]=$(add "${round[ocr]}" "$(cpu_ms env XDG_RUNTIME_DIR="$ocr_runtime" "$snap" ocr "$image")")
        round[redact]=$(add "${round[redact]}" \
            "$(cpu_ms env XDG_RUNTIME_DIR="$redact_runtime" "$snap" redact "$image" --list)")
        [[ -n $ocr_counted ]] || ocr_counted=$(worker_ms "$ocr_runtime")
        [[ -n $redact_counted ]] || redact_counted=$(worker_ms "$redact_runtime")
        round[ocr-own-worker]=$(add "${round[ocr-own-worker]}" \
            "$(cpu_ms env VELKIN_OCR_WORKER_IDLE_SECONDS=0 "$snap" ocr "$image")")
    done
    round[ocr]=$(add "${round[ocr]}" "$(add "$(worker_ms "$ocr_runtime")" "-$ocr_counted")")
    round[redact]=$(add "${round[redact]}" "$(add "$(worker_ms "$redact_runtime")" "-$redact_counted")")
    end_worker "$ocr_runtime"
    end_worker "$redact_runtime"
    record_round "$r" "${names[@]}"
done
echo "### CPU time, all ${#images[@]} images, median of $rounds rounds (the shared worker counted whole)"
print_medians "${names[@]}"

echo "### A first call: every image in a fresh runtime folder (the command and the worker it starts), all images"
first=0 plain=0
for image in "${images[@]}"; do
    runtime=$(fresh_runtime)
    first=$(add "$first" "$(cpu_ms env XDG_RUNTIME_DIR="$runtime" "$snap" ocr "$image")")
    end_worker "$runtime"
    plain=$(add "$plain" "$(cpu_ms tesseract "$image" stdout)")
done
awk -v f="$first" -v t="$plain" 'BEGIN { printf "first ocr call  %6.2f s  %.2f x tesseract (%.2f s)\n", f / 1000, f / t, t / 1000 }'

echo "### Wall time, all images, sum of the medians of $rounds calls per image (machine otherwise idle: check uptime)"
wall_us() { local a b; a=$(date +%s%N); "$@" >/dev/null 2>&1 || true; b=$(date +%s%N); echo $(((b - a) / 1000)); }
warm=$(fresh_runtime)
env XDG_RUNTIME_DIR="$warm" "$snap" ocr "${images[0]}" >/dev/null
wall_tesseract=0 wall_first=0 wall_later=0
for image in "${images[@]}"; do
    t=() f=() l=()
    for ((i = 0; i < rounds; ++i)); do
        t+=("$(wall_us tesseract "$image" stdout)")
        runtime=$(fresh_runtime)
        f+=("$(wall_us env XDG_RUNTIME_DIR="$runtime" "$snap" ocr "$image")")
        end_worker "$runtime"
        l+=("$(wall_us env XDG_RUNTIME_DIR="$warm" "$snap" ocr "$image")")
    done
    wall_tesseract=$(add "$wall_tesseract" "$(printf '%s\n' "${t[@]}" | median)")
    wall_first=$(add "$wall_first" "$(printf '%s\n' "${f[@]}" | median)")
    wall_later=$(add "$wall_later" "$(printf '%s\n' "${l[@]}" | median)")
done
end_worker "$warm"
awk -v t="$wall_tesseract" -v f="$wall_first" -v l="$wall_later" 'BEGIN {
    printf "tesseract %.2f s, first ocr call %.2f s (%.2f x), later ocr call %.2f s (%.2f x)\n", t / 1e6, f / 1e6, f / t, l / 1e6, l / t }'

blank=$(mktemp --suffix=.png -p "$session")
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
warm=$(fresh_runtime)
env XDG_RUNTIME_DIR="$warm" "$snap" ocr "$blank" >/dev/null
fixed "velkin-snap ocr on a 50x50 white page, worker running" env XDG_RUNTIME_DIR="$warm" "$snap" ocr "$blank"
end_worker "$warm"
