#!/usr/bin/env bash
# Resident memory of the app after N full-screen captures (default 100) on a
# private 1920x1080 display, each opening its editor, which is then closed
# through the window manager. Prints the app's VmRSS at start, after the first
# capture, and a few seconds after the last editor closed.
#
#   bench/run_editor_memory_bench.sh [build dir] [captures]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
captures=${2:-100}
source bench/private_display.sh
start_private_display 1920x1080
openbox --sm-disable >/dev/null 2>&1 &
bench_pids+=($!)
"$build"/tests/tools/x_selection_owner WM_S0 --wait 10 >/dev/null

work=$(mktemp -d)
mkdir -m 0700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
${VELKIN_BENCH_ENV:-} "$build"/src/app/velkin-snap >"$work/app.log" 2>&1 &
app=$!
bench_pids+=($app)
for _ in $(seq 100); do [[ -S $XDG_RUNTIME_DIR/velkin-snap.socket ]] && break; sleep 0.1; done

rss() { awk '/^VmRSS/ {printf "%.1f MB", $2 / 1024}' "/proc/$app/status"; }
editors() { xdotool search --onlyvisible --name '^Velkin Snap$' 2>/dev/null | wc -l; }
wait_for_editors() {
    for _ in $(seq 400); do [[ $(editors) -eq $1 ]] && return 0; sleep 0.05; done
    echo "timed out waiting for $1 editor windows" >&2
    return 1
}

# Without a tray the panel opens as a window of the same title: count from it.
sleep 1
base=$(editors)
echo "at start: $(rss)"
for i in $(seq "$captures"); do
    "$build"/src/app/velkin-snap capture screen
    wait_for_editors $((base + 1))
    [[ $i -eq 1 ]] && echo "one editor open: $(rss)"
    xdotool key alt+F4
    wait_for_editors "$base"
done
for wait in ${VELKIN_BENCH_WAITS:-5 30 60 150}; do
    sleep $((wait - ${last:-0}))
    last=$wait
    echo "after $captures captures, every editor closed, ${wait} s later: $(rss)"
done
rm -rf "$work"
