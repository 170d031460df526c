#!/usr/bin/env bash
# The history window and `velkin-snap search` with 10,000 snaps of realistic
# text, on a private 1920x1080 display.
#
#   bench/run_history_window_bench.sh [build dir] [entries] [distinct images]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
entries=${2:-10000}
distinct=${3:-200}
source bench/private_display.sh
start_private_display 1920x1080
openbox --sm-disable >/dev/null 2>&1 &
bench_pids+=($!)
work=$(mktemp -d)
trap 'stop_private_display; rm -rf "$work"' EXIT
mkdir -m 0700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    XDG_CACHE_HOME="$work/cache"
QT_QPA_PLATFORM=offscreen "$build"/bench/history_bench make "$work/data/VelkinSnap/snaps" "$entries" "$distinct"
echo "== window, thumbnail cache empty"
"$build"/bench/history_bench window "$work/data/VelkinSnap/snaps"
echo "== window again, thumbnail cache filled"
"$build"/bench/history_bench window "$work/data/VelkinSnap/snaps"
echo "== search"
for words in "invoice total" "zürich" "receipt"; do
    # shellcheck disable=SC2086
    "$build"/bench/history_bench search "$build"/src/app/velkin-snap "$work/data" $words
done
echo "== the same, CPU time of 11 runs of one command"
time (for _ in $(seq 11); do "$build"/src/app/velkin-snap search invoice total >/dev/null; done)
