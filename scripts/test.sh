#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite. Display tests get a private
# X server (Xvfb) with openbox, a tray (tint2) and a D-Bus session bus, all
# started here and stopped here, by PID. Tests labelled "wayland" run
# afterwards in a headless sway session of their own (wayland_session.sh).
# Arguments go to ctest (e.g. -R NAME).
#
# VELKIN_SANITIZE=1 scripts/test.sh [ctest options] builds with AddressSanitizer
# and UndefinedBehaviorSanitizer into build-sanitize and runs the tests there.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

build=build
if [[ -n ${VELKIN_SANITIZE:-} ]]; then
    build=build-sanitize
    export VELKIN_BUILD_DIR=$build VELKIN_CMAKE_ARGS="-DVELKIN_SANITIZE=ON -DVELKIN_BUILD_BENCH=OFF"
    # Every report fails the process that made it; leaks included.
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
fi
scripts/setup.sh

export OMP_THREAD_LIMIT=1
work=$(mktemp -d /tmp/velkin-test.XXXXXX)
chmod 0700 "$work"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
# Tests never see the real home folder's settings or data.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"

pids=()
cleanup() {
    local status=$?
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT INT TERM

# A display number nobody uses.
display=""
for n in $(seq 90 140); do
    if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then
        display=$n
        break
    fi
done
[[ -n $display ]] || { echo "no free X display number" >&2; exit 1; }

Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp +extension Composite +extension MIT-SHM >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=":$display"
for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done
xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }

dbus_address=$(dbus-daemon --session --fork --print-address=1 --print-pid=3 3>"$work/dbus.pid" </dev/null)
pids+=("$(cat "$work/dbus.pid")")
export DBUS_SESSION_BUS_ADDRESS="$dbus_address"

openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
tint2 >"$work/tint2.log" 2>&1 &
pids+=($!)
# Ready when the window manager and the tray host own their selections.
"$build"/tests/tools/x_selection_owner WM_S0 --wait 10 >/dev/null || echo "warning: no window manager" >&2
"$build"/tests/tools/x_selection_owner _NET_SYSTEM_TRAY_S0 --wait 10 >/dev/null || echo "warning: no tray" >&2

export VELKIN_TEST_DISPLAY_READY=1
status=0
ctest --test-dir "$build" --output-on-failure --timeout 600 -LE wayland "$@" || status=$?

# The Wayland session is started only when a test of it was asked for.
if ctest --test-dir "$build" -N -L wayland "$@" | grep -q '^Total Tests: [1-9]'; then
    scripts/wayland_session.sh ctest --test-dir "$build" --output-on-failure --timeout 600 -L wayland "$@" || status=$?
fi
exit "$status"
