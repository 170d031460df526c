#!/usr/bin/env bash
# CPU time of `velkin-snap ocr IMAGE` and `velkin-snap redact IMAGE --list`
# while an instance runs (the image goes to the instance's warm worker)
# against plain `tesseract IMAGE stdout`, and the same verbs with no instance
# (one-shot), all with OMP_THREAD_LIMIT=1, image by image on
# tests/data/ocr/validation, the commands taking turns on every image and
# round. What a call through the instance costs is counted whole: the
# command's own CPU (perf stat's task-clock, children included) plus what
# the instance process and its recognition worker spent meanwhile (utime +
# stime from /proc/PID/stat, every thread, before and after the call).
# The instance runs headless in private folders; it is quit at the end.
# Usage: bench/run_instance_ocr_cpu_bench.sh [build dir] [rounds]   (after scripts/setup.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rounds=${2:-3}
cmake --build "$build" --target velkin-snap velkin-snap-ocr-worker -j2 >/dev/null
export OMP_THREAD_LIMIT=1
snap="$(realpath "$build/src/app/velkin-snap")"
# shellcheck source=bench/cpu_time.sh
source bench/cpu_time.sh

session=$(mktemp -d)
mkdir -m 700 "$session/runtime"
instance_env=(env XDG_RUNTIME_DIR="$session/runtime" XDG_CONFIG_HOME="$session/config"
    XDG_DATA_HOME="$session/data" QT_QPA_PLATFORM=offscreen)
# Alone: a worker per command, as before commands shared one (see run_oneshot_cpu_bench.sh for that).
lone_env=(env XDG_RUNTIME_DIR="$session/lone" XDG_CONFIG_HOME="$session/config" XDG_DATA_HOME="$session/data"
    VELKIN_OCR_WORKER_IDLE_SECONDS=0)
mkdir -m 700 "$session/lone"
"${instance_env[@]}" "$snap" --instance >/dev/null 2>&1 &
instance=$!
finish() {
    "${instance_env[@]}" "$snap" quit >/dev/null 2>&1 || kill "$instance" 2>/dev/null || true
    wait "$instance" 2>/dev/null || true
    rm -rf "$session"
}
trap finish EXIT
for ((i = 0; i < 100; ++i)); do [[ -S $session/runtime/velkin-snap.socket ]] && break; sleep 0.1; done
worker_of() { pgrep -P "$instance" -f velkin-snap-ocr-worker | head -n 1 || true; }

# A call through the instance: the command's CPU plus the instance's and its worker's meanwhile.
served_ms() {
    local before_worker before_instance before_worker_ms own after_worker worker_ms
    before_worker=$(worker_of)
    before_instance=$(process_ms "$instance")
    before_worker_ms=$([[ -n $before_worker ]] && process_ms "$before_worker" || echo 0)
    own=$(cpu_ms "${instance_env[@]}" "$@")
    after_worker=$(worker_of)
    if [[ -n $after_worker && $after_worker == "$before_worker" ]]; then
        worker_ms=$(awk -v a="$(process_ms "$after_worker")" -v b="$before_worker_ms" 'BEGIN { print a - b }')
    else # a worker started for this call: all of it (the one before had ended, idle)
        worker_ms=$([[ -n $after_worker ]] && process_ms "$after_worker" || echo 0)
    fi
    awk -v o="$own" -v i="$(process_ms "$instance")" -v bi="$before_instance" -v w="$worker_ms" \
        'BEGIN { print o + (i - bi) + w }'
}

images=(tests/data/ocr/validation/*.png)
# The instance's worker starts and loads its model once, before the figures.
"${instance_env[@]}" "$snap" ocr "${images[0]}" >/dev/null
[[ -n $(worker_of) ]] || { echo "the instance has no recognition worker" >&2; exit 1; }
names=(tesseract ocr-instance redact-instance ocr-alone redact-alone)
declare -A sums
for ((r = 1; r <= rounds; ++r)); do
    declare -A round=([tesseract]=0 [ocr-instance]=0 [redact-instance]=0 [ocr-alone]=0 [redact-alone]=0)
    for image in "${images[@]}"; do
        round[tesseract]=$(add "${round[tesseract]}" "$(cpu_ms tesseract "$image" stdout)")
        round[ocr-instance]=$(add "${round[ocr-instance]}" "$(served_ms "$snap" ocr "$image")")
        round[ocr-alone]=$(add "${round[ocr-alone]}" "$(cpu_ms "${lone_env[@]}" "$snap" ocr "$image")")
        round[redact-instance]=$(add "${round[redact-instance]}" "$(served_ms "$snap" redact "$image" --list)")
        round[redact-alone]=$(add "${round[redact-alone]}" \
            "$(cpu_ms "${lone_env[@]}" "$snap" redact "$image" --list)")
    done
    record_round "$r" "${names[@]}"
done
echo "### CPU time, all ${#images[@]} images, median of $rounds rounds (instance's worker and process counted)"
print_medians "${names[@]}"
