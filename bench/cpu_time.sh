# CPU-time helpers shared by the recognition benches; sourced, not run.

tick_ms=$(awk -v hz="$(getconf CLK_TCK)" 'BEGIN { print 1000 / hz }')

cpu_ms() { # COMMAND...: task-clock in ms, children included, output discarded
    local out
    out=$(mktemp)
    perf stat -x, -e task-clock -o "$out" "$@" >/dev/null 2>&1 || true
    awk -F, '/task-clock/ { printf "%.1f\n", $1 }' "$out"
    rm -f "$out"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
add() { awk -v a="$1" -v b="$2" 'BEGIN { print a + b }'; }
# utime + stime of a process (all its threads, also those that ended), in ms; 0 when gone.
process_ms() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || { echo 0; return; }
    # Fields after the command name, which may hold spaces: utime and stime are 12th and 13th.
    awk -v t="$tick_ms" '{ print ($12 + $13) * t }' <<<"${stat##*) }"
}
