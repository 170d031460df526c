#!/usr/bin/env bash
# Runs COMMAND inside a private headless Wayland session: a D-Bus session bus,
# sway on a headless 1280x720 output, PipeWire, xdg-desktop-portal-wlr and
# xdg-desktop-portal, all with their own XDG_RUNTIME_DIR, all stopped by PID
# afterwards. sway refuses to run as root: when run as root, sway runs as the
# unprivileged user velkintest (created here when missing).
#
# Usage: scripts/wayland_session.sh COMMAND [ARGUMENT...]
# COMMAND sees WAYLAND_DISPLAY (an absolute path, so that clients with a
# runtime folder of their own reach it too), SWAYSOCK, DBUS_SESSION_BUS_ADDRESS
# and VELKIN_WAYLAND_OUTPUT_SIZE.
set -euo pipefail

output_size=1280x720
session_user=velkintest

work=$(mktemp -d /tmp/velkin-wayland.XXXXXX)
chmod 0700 "$work"
runtime="$work/runtime"
mkdir -m 0700 "$runtime"

pids=()
cleanup() {
    local status=$?
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    # Services the bus started on demand (the document portal makes a folder
    # in the runtime folder) end with the bus, a moment later.
    for _ in $(seq 20); do
        rm -rf "$work" 2>/dev/null && break
        sleep 0.1
    done
    exit "$status"
}
trap cleanup EXIT INT TERM

as_session_user=()
if [[ $(id -u) -eq 0 ]]; then
    if ! id "$session_user" >/dev/null 2>&1; then
        useradd -M -s /usr/sbin/nologin "$session_user"
    fi
    chown "$session_user:" "$work" "$runtime"
    as_session_user=(setpriv --reuid="$session_user" --regid="$session_user" --init-groups)
fi

cat >"$work/sway.conf" <<EOF
output HEADLESS-1 resolution $output_size position 0 0
default_border none
default_floating_border none
focus_follows_mouse no
# No tray host runs here, so the app's panel is an ordinary window: it floats
# instead of taking half the output from the windows under test.
for_window [app_id="velkin-snap"] floating enable
EOF

export XDG_RUNTIME_DIR="$runtime"
export XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE=wayland
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK

# -D noscanout: sway would hand a full-screen window's own buffer straight to
# an output without a pointer on it, and a headless output's screen copies
# (grim, the portal) then show what was there before: tests read the outputs.
WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    "${as_session_user[@]}" env XDG_RUNTIME_DIR="$runtime" HOME="$work" sway -D noscanout -c "$work/sway.conf" \
    >"$work/sway.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    sock=$(compgen -G "$runtime/sway-ipc.*.sock" || true)
    [[ -n $sock && -S $runtime/wayland-1 ]] && break
    sleep 0.1
done
if [[ -z ${sock:-} || ! -S $runtime/wayland-1 ]]; then
    echo "sway did not start" >&2
    cat "$work/sway.log" >&2
    exit 1
fi
export SWAYSOCK=$sock WAYLAND_DISPLAY="$runtime/wayland-1"
for _ in $(seq 100); do
    swaymsg -t get_outputs >/dev/null 2>&1 && break
    sleep 0.1
done

# A seat offers clients a keyboard only while a keyboard device exists: this
# virtual one (wtype, asleep) stays for the whole session, so a key sent by a
# test never comes before the client has its keyboard.
wtype -s 86400000 >"$work/keyboard.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    swaymsg -t get_seats | grep -q '"type": "keyboard"' && break
    sleep 0.1
done

# Started after sway so that services the bus starts on demand see the display.
dbus_address=$(dbus-daemon --session --fork --print-address=1 --print-pid=3 3>"$work/dbus.pid" </dev/null)
pids+=("$(cat "$work/dbus.pid")")
export DBUS_SESSION_BUS_ADDRESS="$dbus_address"

pipewire >"$work/pipewire.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    [[ -S $runtime/pipewire-0 ]] && break
    sleep 0.1
done
/usr/libexec/xdg-desktop-portal-wlr >"$work/portal-wlr.log" 2>&1 &
pids+=($!)
/usr/libexec/xdg-desktop-portal -r >"$work/portal.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.portal.Desktop /org/freedesktop/portal/desktop \
        org.freedesktop.DBus.Properties.Get string:org.freedesktop.portal.Screenshot string:version \
        >/dev/null 2>&1 && break
    sleep 0.1
done

export VELKIN_WAYLAND_OUTPUT_SIZE=$output_size
status=0
"$@" || status=$?
if ((status != 0)); then
    for log in sway portal-wlr portal; do
        echo "--- $log.log (last lines)" >&2
        tail -n 20 "$work/$log.log" >&2 || true
    done
fi
exit "$status"
