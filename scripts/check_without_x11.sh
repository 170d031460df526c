#!/usr/bin/env bash
# Builds the app without xcb (VELKIN_WITH_X11=OFF) into build-without-x11 and
# shows that it runs there: a few headless tests pass, the executable needs no
# X library, an instance started on it comes up on the null bundle, turns a
# capture down saying why, and quits when asked, and a DISPLAY where no X
# server listens is reported instead of ending in the toolkit.
#
# Usage: scripts/check_without_x11.sh
set -euo pipefail
cd "$(dirname "$0")/.."

build=${VELKIN_NO_X11_BUILD_DIR:-build-without-x11}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELKIN_WITH_X11=OFF \
    -DVELKIN_BUILD_BENCH=OFF -DVELKIN_BUILD_FUZZERS=OFF >/dev/null
tests=(test_platform_services test_portal_capture test_snap_store test_search_command)
cmake --build "$build" -j"$(nproc 2>/dev/null || echo 2)" --target velkin-snap velkin-snap-ocr-worker "${tests[@]}"

app="$build/src/app/velkin-snap"
if readelf -d "$app" | grep -q 'NEEDED.*libxcb'; then
    echo "check_without_x11: $app links xcb" >&2
    exit 1
fi

work=$(mktemp -d /tmp/velkin-no-x11.XXXXXX)
instance=""
cleanup() {
    if [[ -n $instance ]]; then
        kill "$instance" 2>/dev/null || true
        wait "$instance" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 0700 "$work/runtime"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config"
export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" OMP_THREAD_LIMIT=1
unset DISPLAY WAYLAND_DISPLAY VELKIN_PLATFORM

ctest --test-dir "$build" --output-on-failure --timeout 300 -R "^($(IFS='|'; echo "${tests[*]}"))\$"

"$app" --instance 2>"$work/instance.log" &
instance=$!
for _ in $(seq 100); do
    [[ -S $XDG_RUNTIME_DIR/velkin-snap.socket ]] && break
    sleep 0.1
done
status=0
"$app" capture screen --no-editor 2>"$work/capture.err" || status=$?
"$app" quit
wait "$instance"
instance=""
grep -q 'VelkinSnap: platform bundle: none' "$work/instance.log" \
    || { echo "check_without_x11: the instance did not say it runs on the null bundle:" >&2; cat "$work/instance.log" >&2; exit 1; }
if [[ $status -ne 1 ]] || ! grep -q 'built without X11 support' "$work/capture.err"; then
    echo "check_without_x11: a capture without X11 ended with $status:" >&2
    cat "$work/capture.err" >&2
    exit 1
fi
for arguments in "" "capture screen"; do
    status=0
    # shellcheck disable=SC2086 # the words of the command
    env -u QT_QPA_PLATFORM DISPLAY=:249 "$app" $arguments 2>"$work/no-server.err" || status=$?
    if [[ $status -ne 1 ]] || ! grep -q 'cannot connect to the X server at :249' "$work/no-server.err"; then
        echo "check_without_x11: 'velkin-snap $arguments' with no X server at :249 ended with $status:" >&2
        cat "$work/no-server.err" >&2
        exit 1
    fi
done
echo "check_without_x11: builds and runs without xcb"
