#!/usr/bin/env bash
# Capture to editor visible (mapped and active) against scrot, interleaved, on
# a private 1920x1080 display with openbox and a tray (tint2).
#
#   bench/run_editor_open_bench.sh [build dir] [rounds]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rounds=${2:-15}
source bench/private_display.sh
start_private_display 1920x1080
openbox --sm-disable >/dev/null 2>&1 &
bench_pids+=($!)
"$build"/tests/tools/x_selection_owner WM_S0 --wait 10 >/dev/null
# A tray, as on a desktop: without one the panel opens as a window, which every
# capture would have to hide and wait for.
tint2 >/dev/null 2>&1 &
bench_pids+=($!)
"$build"/tests/tools/x_selection_owner _NET_SYSTEM_TRAY_S0 --wait 10 >/dev/null
work=$(mktemp -d)
mkdir -m 0700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
"$build"/src/app/velkin-snap >"$work/app.log" 2>&1 &
bench_pids+=($!)
for _ in $(seq 100); do [[ -S $XDG_RUNTIME_DIR/velkin-snap.socket ]] && break; sleep 0.1; done
sleep 1
"$build"/bench/editor_open_bench "$build"/src/app/velkin-snap "$rounds"
rm -rf "$work"
