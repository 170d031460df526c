#!/usr/bin/env bash
# Command-line capture for scripts: `velkin-snap capture screen --output F.png
# --no-editor` against the running app, and `scrot -o F.png`, each timed as a
# whole process until it exits with its file written. Rounds interleave the
# two (alternating which goes first), so load from elsewhere on the machine
# falls on both alike; the figures are medians. Each display size gets its
# own Xvfb, covered with text-dense windows so the PNGs have real content.
# Usage: bench/run_cli_capture_bench.sh [build dir] [rounds]   (after scripts/setup.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build}
rounds=${2:-30}
if [[ -z ${3:-} ]]; then
    cmake --build "$build" --target velkin-snap pattern_window make_ocr_samples x_selection_owner -j2 >/dev/null
    echo "$rounds interleaved rounds, $(date -u +%Y-%m-%d)"
    echo "| Display | velkin-snap capture --output | scrot -o | ours / scrot | our file | scrot's file |"
    echo "|---|---:|---:|---:|---:|---:|"
    # Each size in a process of its own, with its own X server and app; once
    # more when its desktop did not come up (another script can take the
    # display number between the check and the start).
    for size in 1920x1080 3840x2160; do
        "$0" "$build" "$rounds" "$size" || "$0" "$build" "$rounds" "$size"
    done
    exit 0
fi
source bench/private_display.sh

work=$(mktemp -d /tmp/velkin-cli-bench.XXXXXX)
chmod 0700 "$work"
trap 'stop_private_display; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
QT_QPA_PLATFORM=offscreen "$build/tests/tools/make_ocr_samples" --dense "$work/dense" >/dev/null 2>&1
dense=$(ls "$work"/dense/*.png | head -n1)
velkin=$root/$build/src/app/velkin-snap

# Milliseconds the command took, from bash's own clock (no extra process).
time_ms() {
    local start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; return 1; }
    local end=$EPOCHREALTIME
    echo "$(((${end/./} - ${start/./}) / 1000))"
}
median() { sort -n | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

run_size() {
    local size=$1 width=${1%x*} height=${1#*x}
    start_private_display "$size"
    # A desktop as users have it: a window manager and a tray, so the app
    # shows no window of its own.
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    bench_pids+=($!)
    "$build/tests/tools/x_selection_owner" WM_S0 --wait 10 >/dev/null ||
        { echo "no window manager on $DISPLAY" >&2; cat "$work/openbox.log" >&2; exit 1; }
    tint2 >/dev/null 2>&1 &
    bench_pids+=($!)
    "$build/tests/tools/x_selection_owner" _NET_SYSTEM_TRAY_S0 --wait 10 >/dev/null || { echo "no tray on $DISPLAY" >&2; exit 1; }
    local x y
    for ((y = 0; y < height; y += 1080)); do
        for ((x = 0; x < width; x += 1920)); do
            "$build/tests/tools/pattern_window" --rect "$x,$y,1920,1080" --frameless --image "$dense" >/dev/null 2>&1 &
            bench_pids+=($!)
        done
    done
    "$velkin" >/dev/null 2>&1 &
    bench_pids+=($!)
    for _ in $(seq 100); do [[ -S $XDG_RUNTIME_DIR/velkin-snap.socket ]] && break; sleep 0.1; done
    [[ -S $XDG_RUNTIME_DIR/velkin-snap.socket ]] || { echo "the app did not start" >&2; exit 1; }
    sleep 2 # windows painted, the app's spare grab segment ready

    local ours=() theirs=() i
    for ((i = 0; i < rounds; i++)); do
        rm -f "$work/ours.png" "$work/scrot.png"
        if ((i % 2)); then
            theirs+=("$(time_ms scrot -o "$work/scrot.png")")
            ours+=("$(time_ms "$velkin" capture screen --output "$work/ours.png" --no-editor)")
        else
            ours+=("$(time_ms "$velkin" capture screen --output "$work/ours.png" --no-editor)")
            theirs+=("$(time_ms scrot -o "$work/scrot.png")")
        fi
        [[ -s $work/ours.png && -s $work/scrot.png ]] || { echo "a file is missing" >&2; exit 1; }
    done
    local ours_median theirs_median
    ours_median=$(printf '%s\n' "${ours[@]}" | median)
    theirs_median=$(printf '%s\n' "${theirs[@]}" | median)
    printf '| %s | %s ms | %s ms | %.2f | %s KiB | %s KiB |\n' "${width}×${height}" "$ours_median" "$theirs_median" \
        "$(echo "$ours_median / $theirs_median" | bc -l)" "$(($(stat -c %s "$work/ours.png") / 1024))" \
        "$(($(stat -c %s "$work/scrot.png") / 1024))"
    "$velkin" quit >/dev/null 2>&1 || true
}

run_size "$3"
