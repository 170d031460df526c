# Sourced by the bench scripts: start_private_display SIZE starts Xvfb of that
# size (e.g. 1920x1080) on a free display number, exports DISPLAY, and stops it
# (and anything added to bench_pids) when the script exits.
bench_pids=()

stop_private_display() {
    for pid in "${bench_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${bench_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    bench_pids=()
}
trap stop_private_display EXIT

start_private_display() {
    local size=$1 n display=""
    for n in $(seq 150 190); do
        if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then display=$n; break; fi
    done
    [[ -n $display ]] || { echo "no free X display number" >&2; return 1; }
    Xvfb ":$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
    bench_pids+=($!)
    export DISPLAY=":$display"
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
    echo "Xvfb did not start" >&2
    return 1
}
