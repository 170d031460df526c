#!/usr/bin/env bash
# Years of kept snaps: for indexes of 0, 10,000 and 100,000 entries (twelve
# lines of recognised text each, as the app writes them), a fresh start of the
# app on a private X display with a window manager and a tray, then 20
# `capture screen --no-editor` commands one after another. Reports start to
# the instance answering on its socket, resident memory once idle, the
# capture command's median and slowest time, and resident memory once idle
# after the 20 captures (keep originals on, so each capture writes a PNG and
# an index entry; recognition runs as usual).
# Usage: bench/run_history_bench.sh [build dir | velkin-snap binary]   (after scripts/setup.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:-build}
if [[ -d $target ]]; then
    cmake --build "$target" --target velkin-snap velkin-snap-ocr-worker x_selection_owner -j2 >/dev/null
    velkin=$(pwd)/$target/src/app/velkin-snap
    tools=$(pwd)/$target/tests/tools
else
    velkin=$(realpath "$target")
    tools=${VELKIN_TEST_TOOLS:-$(pwd)/build/tests/tools}
fi
source bench/private_display.sh

work=$(mktemp -d /tmp/velkin-history-bench.XXXXXX)
chmod 0700 "$work"
trap 'stop_private_display; rm -rf "$work" 2>/dev/null || true' EXIT
start_private_display 1920x1080
openbox --sm-disable >/dev/null 2>&1 &
bench_pids+=($!)
"$tools/x_selection_owner" WM_S0 --wait 10 >/dev/null || { echo "no window manager on $DISPLAY" >&2; exit 1; }
tint2 >/dev/null 2>&1 &
bench_pids+=($!)
"$tools/x_selection_owner" _NET_SYSTEM_TRAY_S0 --wait 10 >/dev/null || { echo "no tray on $DISPLAY" >&2; exit 1; }

echo "$velkin, $(date -u +%Y-%m-%d)"
echo "| entries | index.json | start → answering | idle memory | capture (median) | capture (slowest) | memory after 20 captures |"
echo "|---:|---:|---:|---:|---:|---:|---:|"
# A first run, not shown, warms the disk cache, the recognition worker and
# the X server, so the empty index is not measured cold.
# Each run in a folder of its own (a desktop portal the app wakes may keep a
# mount in its runtime folder for a while).
for entries in warm-up 0 10000 100000; do
    run=$(mktemp -d "$work/run.XXXXXX")
    if [[ $entries == warm-up ]]; then
        python3 bench/history_bench.py "$velkin" "$run" 0 >/dev/null
    else
        python3 bench/history_bench.py "$velkin" "$run" "$entries"
    fi
    rm -rf "$run/data" || true
done
