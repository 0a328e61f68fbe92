# Shared start of the benchmark scripts: the paths, the repeats (first argument, default 3), the
# system Python that has openpyxl, a scratch folder removed at exit, and build_bench TARGET...,
# which builds those benchmarks in the Release tree build/bench; make_large_workbook, which writes
# $WORK/large.xlsx with HOME at a scratch folder; and repeat COMMAND..., which runs a measurement
# REPEATS times and gives the median of each figure, the peak memory the largest. Sourced, not run.
ROOT="$(cd "$(dirname "${BASH_SOURCE[1]}")/.." && pwd)"
BUILD="$ROOT/build/bench"
REPEATS="${1:-3}"
PY=/usr/bin/python3
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

build_bench() {
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSORVIK_BENCH=ON -DSORVIK_TESTS=OFF \
          -DSORVIK_SANITIZE=OFF > "$WORK/cmake.log" 2>&1 || { cat "$WORK/cmake.log"; exit 1; }
    local jobs=()
    if [ -n "${SORVIK_BUILD_JOBS:-}" ]; then jobs=(-j "$SORVIK_BUILD_JOBS"); fi
    ninja -C "$BUILD" "${jobs[@]}" "$@" > "$WORK/ninja.log" 2>&1 || { grep -E "error|FAILED" "$WORK/ninja.log" | head -30; exit 1; }
}

# The benchmark workbook (bench/make_large_workbook.py) at $WORK/large.xlsx. HOME points at a
# scratch folder, so that the backups land in a scratch app-data folder.
make_large_workbook() {
  export HOME="$WORK/home"
  mkdir -p "$HOME/.my_application_data/backups"
  echo "Generating the workbook (대기열 + 35 type sheets x 200 rows)..."
  "$PY" "$ROOT/bench/make_large_workbook.py" "$WORK/large.xlsx"
  ls -l "$WORK/large.xlsx" | awk '{printf "file size: %.1f MB\n", $5/1e6}'
}

# Per column over the repeats: the median, except the peak memory (column PEAK_COLUMN, 2 unless
# set; 0 for none), which is the largest.
summarise() {
  awk -v peak="${PEAK_COLUMN:-2}" '{ for (i = 1; i <= NF; i++) v[i, NR] = $i; if (NF > nf) nf = NF }
       END { for (i = 1; i <= nf; i++) {
               n = 0; for (r = 1; r <= NR; r++) a[++n] = v[i, r]
               for (x = 1; x <= n; x++) for (y = x + 1; y <= n; y++) if (a[y] < a[x]) { t = a[x]; a[x] = a[y]; a[y] = t }
               printf "%s%s", (i > 1 ? " " : ""), (i == peak ? a[n] : a[int((n + 1) / 2)]) }
             print "" }'
}
repeat() { for _ in $(seq "$REPEATS"); do "$@"; done | summarise; }

# timed COMMAND...: runs the command (one whole process) and prints its first line of output with
# the wall time of the process (start to exit, in seconds) added at the end. The clock is the
# shell's own and the output goes to a file, so that the time holds the one process started,
# and not the start of a clock program, of a subshell or of a pipe's reader beside it.
# What earlier commands wrote (the copy of the input just made, the files of the process before)
# is put on disk first, outside the time: an fsync in the process timed would otherwise wait for
# that too, since the file system's journal commit takes the other files' new blocks with it.
timed() {
  local s e
  sync
  s=$EPOCHREALTIME
  "$@" > "$WORK/timed.out"
  e=$EPOCHREALTIME
  awk -v o="$(head -1 "$WORK/timed.out")" -v s="$s" -v e="$e" 'BEGIN { printf "%s %.4f\n", o, e - s }'
}

# paired LABEL OURS PEER: runs the functions OURS and PEER in turns, REPEATS times each (ours, peer,
# ours, peer ...). Each prints "seconds peak_kib ... process_seconds" (see timed): the work inside
# the process, its peak memory, anything more, and the whole process last. Prints one row: the
# medians of both in-process and as processes, the medians of the pairwise ratios peer/ours, the
# largest peaks and their ratio ours/peer. The pairs land in $WORK/pairs.LABEL ("ours | peer").
paired() {
  local label="$1" ours="$2" peer="$3" i a b
  PAIRS="$WORK/pairs.${label//[^A-Za-z0-9]/_}"
  : > "$PAIRS"
  for i in $(seq "$REPEATS"); do
    a=$("$ours")
    b=$("$peer")
    echo "$a | $b" >> "$PAIRS"
  done
  awk -F' [|] ' -v l="$label" '
    function med(x, n,   i, j, t) { for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (x[j] < x[i]) { t = x[i]; x[i] = x[j]; x[j] = t }
                                  return n % 2 ? x[(n + 1) / 2] : (x[n / 2] + x[n / 2 + 1]) / 2 }
    { na = split($1, a, " "); nb = split($2, b, " "); n++
      oi[n] = a[1]; op[n] = a[na]; pi[n] = b[1]; pp[n] = b[nb]; ri[n] = b[1] / a[1]; rp[n] = b[nb] / a[na]
      if (a[2] > om) om = a[2]; if (b[2] > pm) pm = b[2] }
    END { printf "%-40s %9.4f %9.3f %8.1fx %9.4f %9.3f %8.1fx %8.1f %8.1f %6.2f\n", l, med(oi, n), med(pi, n), med(ri, n),
                 med(op, n), med(pp, n), med(rp, n), om / 1024, pm / 1024, om / pm }' "$PAIRS"
}

# columns FILE FIRST LAST: the median of each of the fields FIRST..LAST of the "ours" side of a
# pairs file, on one line.
columns() {
  awk -F' [|] ' -v f="$2" -v t="$3" '{ split($1, a, " "); n++; for (k = f; k <= t; k++) v[k, n] = a[k] }
    END { for (k = f; k <= t; k++) { m = 0; for (i = 1; i <= n; i++) x[i] = v[k, i]
            for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (x[j] < x[i]) { s = x[i]; x[i] = x[j]; x[j] = s }
            printf "%s%.4f", (k > f ? " " : ""), (n % 2 ? x[(n + 1) / 2] : (x[n / 2] + x[n / 2 + 1]) / 2) }
          print "" }' "$1"
}

paired_header() {
  printf "%-40s %9s %9s %9s %9s %9s %9s %8s %8s %6s\n" "what" "ours s" "peer s" "ratio" "ours proc" "peer proc" \
    "ratio" "ours MiB" "peer MiB" "memory"
}

# The load of the machine, to print beside the figures.
load_line() { echo "load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"; }
