#!/usr/bin/env bash
# Reading workbooks whose cells lie far apart or come by the million, ours beside python3-openpyxl:
# builds bench_sparse in the Release tree (build/bench), writes the four files and the store's
# large benchmark workbook, and measures each in fresh processes. Usage: bench/run_sparse_bench.sh [repeats]
# Limits: the three sparse files at most 0.1 s and 30 MiB above the process's start; the million
# rows at most 3 times openpyxl's time and a third of its memory.
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
build_bench bench_sparse
BIN="$BUILD/bin/bench_sparse"
export HOME="$WORK/home" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"

names=("one cell at XFD1048576" "1,200 rows, a cell in XFD" "row 1048575 after rows 1-2" "1,000,000 rows of one cell" "large workbook (36 sheets)")
for k in 0 1 2 3; do "$BIN" make "$k" "$WORK/f$k.xlsx"; done
"$PY" "$ROOT/bench/make_large_workbook.py" "$WORK/f4.xlsx" >/dev/null

echo "Machine load while measuring: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; median of $REPEATS runs"
printf "\n%-28s %10s %10s %10s %10s %10s %10s %9s  %s\n" "file" "values" "ours s" "ours MiB" "grid s" "grid MiB" \
  "openpyxl s" "opx MiB" "limit"
for k in 0 1 2 3 4; do
  f="$WORK/f$k.xlsx"
  read -r os om _ ov <<<"$(repeat "$BIN" read "$f")"
  gs=-; gm=-
  if [ "$k" -lt 4 ]; then read -r gs gm _ <<<"$(repeat "$BIN" grid "$f")"; fi
  read -r ps pm _ <<<"$(repeat "$PY" "$ROOT/bench/openpyxl_read_bench.py" "$f")"
  if [ "$k" -lt 3 ]; then
    verdict=$(awk -v s="$os" -v m="$om" 'BEGIN { print (s <= 0.1 && m/1024 <= 30) ? "ok (<= 0.1 s, 30 MiB)" : "OVER (0.1 s, 30 MiB)" }')
  elif [ "$k" -eq 3 ]; then
    verdict=$(awk -v s="$os" -v m="$om" -v ps="$ps" -v pm="$pm" 'BEGIN { printf "%s (time x%.2f of openpyxl, memory x%.2f)", (s <= 3*ps && m <= pm/3) ? "ok" : "OVER", s/ps, m/pm }')
  else
    verdict=$(awk -v s="$os" -v m="$om" -v ps="$ps" -v pm="$pm" 'BEGIN { printf "(time x%.2f of openpyxl, memory x%.2f)", s/ps, m/pm }')
  fi
  awk -v n="${names[$k]}" -v v="$ov" -v os="$os" -v om="$om" -v gs="$gs" -v gm="$gm" -v ps="$ps" -v pm="$pm" -v verdict="$verdict" 'BEGIN {
    g1 = (gs == "-") ? "-" : sprintf("%.3f", gs); g2 = (gm == "-") ? "-" : sprintf("%.1f", gm/1024);
    printf "%-28s %10d %10.3f %10.1f %10s %10s %10.3f %9.1f  %s\n", n, v, os, om/1024, g1, g2, ps, pm/1024, verdict }'
done
echo
echo "ours: open and read the texts of every sheet through the store; grid: load \"대기열\" into the grid;"
echo "openpyxl: load_workbook and read every cell it holds. MiB = peak resident memory above the process's start."
