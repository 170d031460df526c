#!/usr/bin/env bash
# Capture to editor visible against scrot, interleaved, on a private 1920x1080
# display (no window manager: windows map straight on the root).
#
#   bench/run_editor_open_bench.sh [build dir] [rounds]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rounds=${2:-15}
source bench/private_display.sh
start_private_display 1920x1080
work=$(mktemp -d)
mkdir -m 0700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
"$build"/src/app/velkin-snap >"$work/app.log" 2>&1 &
bench_pids+=($!)
for _ in $(seq 100); do [[ -S $XDG_RUNTIME_DIR/velkin-snap.socket ]] && break; sleep 0.1; done
sleep 1
"$build"/bench/editor_open_bench "$build"/src/app/velkin-snap "$rounds"
rm -rf "$work"
