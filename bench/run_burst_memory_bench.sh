#!/usr/bin/env bash
# Resident memory of the app around a burst of N full-screen captures
# (default 300) without editors, on a private 1920x1080 display covered with
# text (the recognition samples), so that every snap gives recognition work.
# Prints the app's VmRSS at start, with the ten recent snaps recognised
# (idle), right after the burst, once recognition has caught up (its worker
# used no processor time for 4 s) and 30 s after that.
#
#   bench/run_burst_memory_bench.sh [build dir] [captures]
#
# VELKIN_BENCH_KEEP=1 keeps originals on disk during the run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
captures=${2:-300}
source bench/private_display.sh
start_private_display 1920x1080
openbox --sm-disable >/dev/null 2>&1 &
bench_pids+=($!)
"$build"/tests/tools/x_selection_owner WM_S0 --wait 10 >/dev/null

# The samples side by side, row by row, until the screen is covered.
python3 - "$build" tests/data/ocr/tuning/*.png <<'PY' | while read -r image rect; do
import struct, sys
x = y = row = 0
for path in sys.argv[2:]:
    if "blank" in path or "no-text" in path:
        continue
    with open(path, "rb") as f:
        w, h = struct.unpack(">II", f.read(24)[16:24])
    if x + w > 1920:
        x, y, row = 0, y + row, 0
    if y >= 1080:
        break
    print(path, f"{x},{y},{w},{h}")
    x, row = x + w, max(row, h)
PY
    "$build"/tests/tools/pattern_window --rect "$rect" --image "$image" --frameless >/dev/null 2>&1 &
    bench_pids+=($!)
done
sleep 2

work=$(mktemp -d)
mkdir -m 0700 "$work/runtime"
mkdir -p "$work/config/VelkinSnap"
[[ -n ${VELKIN_BENCH_KEEP:-} ]] && printf '[General]\nkeepOriginals=true\n' >"$work/config/VelkinSnap/VelkinSnap.conf"
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
"$build"/src/app/velkin-snap >"$work/app.log" 2>&1 &
app=$!
bench_pids+=($app)
for _ in $(seq 100); do [[ -S $XDG_RUNTIME_DIR/velkin-snap.socket ]] && break; sleep 0.1; done
sleep 1

rss() { awk '/^VmRSS/ {printf "%.1f MB", $2 / 1024}' "/proc/$app/status"; }
# Processor time of the recognition worker (0 when none runs).
worker_ticks() {
    local pid
    pid=$(pgrep -P "$app" -f velkin-snap-ocr-worker | head -1 || true)
    [[ -n $pid ]] && awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null || echo 0
}
wait_for_recognition() {
    local start=$SECONDS before after
    before=$(worker_ticks)
    while ((SECONDS - start < 1800)); do
        sleep 4
        after=$(worker_ticks)
        [[ $after == "$before" ]] && return 0
        before=$after
    done
    echo "recognition did not catch up within 30 minutes" >&2
}
capture() { "$build"/src/app/velkin-snap capture screen --no-editor; }

echo "at start: $(rss)"
for _ in $(seq 10); do capture; done
wait_for_recognition
echo "idle, ten recent snaps recognised: $(rss)"
burst_start=$SECONDS
for _ in $(seq "$captures"); do capture; done
echo "right after $captures captures ($((SECONDS - burst_start)) s): $(rss)"
wait_for_recognition
echo "recognition caught up, $((SECONDS - burst_start)) s after the burst began: $(rss)"
sleep 30
echo "30 s later: $(rss)"
rm -rf "$work"
