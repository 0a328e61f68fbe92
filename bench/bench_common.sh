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
