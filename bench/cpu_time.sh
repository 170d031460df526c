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

# After a round: adds each command's total of the round (round[NAME], ms) to
# its list in sums[NAME] and prints the totals. Both arrays are the caller's.
record_round() { # ROUND NAME...
    local line="round $1:" name
    shift
    for name in "$@"; do
        sums[$name]+="${round[$name]} "
        line+=$(awk -v n="$name" -v v="${round[$name]}" 'BEGIN { printf " %s %.2f s", n, v / 1000 }')
    done
    echo "$line"
}

# Each command's median over the rounds, against tesseract's.
print_medians() { # NAME...
    local tm m name
    tm=$(printf '%s\n' ${sums[tesseract]} | median)
    for name in "$@"; do
        m=$(printf '%s\n' ${sums[$name]} | median)
        awk -v n="$name" -v m="$m" -v t="$tm" 'BEGIN { printf "%-16s %6.2f s  %.2f x tesseract\n", n, m / 1000, m / t }'
    done
}
