#!/usr/bin/env bash
# Builds the benchmark in a Release tree (build/bench), generates the large workbook with
# python3-openpyxl in its own process, and measures each operation in fresh processes, ours and
# openpyxl's on copies of the same file. Usage: bench/run_workbook_bench.sh [repeats]
set -euo pipefail

source "$(dirname "$0")/bench_common.sh"
build_bench bench_workbook

export HOME="$WORK/home"   # the backups land in a scratch app-data folder
mkdir -p "$HOME/.my_application_data/backups"

echo "Generating the workbook (대기열 + 35 type sheets x 200 rows)..."
"$PY" "$ROOT/bench/make_large_workbook.py" "$WORK/large.xlsx"
ls -l "$WORK/large.xlsx" | awk '{printf "file size: %.1f MB\n", $5/1e6}'

# Runs one measurement on a fresh copy; prints "seconds peak_kib cpu_seconds".
run_ours() { cp "$WORK/large.xlsx" "$WORK/ours.xlsx"; QT_QPA_PLATFORM=offscreen "$BUILD/bin/bench_workbook" "$1" "$WORK/ours.xlsx" 2>/dev/null; }
run_ref()  { cp "$WORK/large.xlsx" "$WORK/ref.xlsx"; "$PY" "$ROOT/bench/openpyxl_workbook_bench.py" "$1" "$WORK/ref.xlsx" "$HOME/.my_application_data/backups"; }

# Medians of the wall and processor times over the repeats, and the largest peak.
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
summarise() {
  local data; data="$(cat)"
  echo "$(awk '{print $1}' <<<"$data" | median) $(awk '$2>m {m=$2} END {print m}' <<<"$data") $(awk '{print $3}' <<<"$data" | median)"
}

echo "Machine load while measuring: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
printf "\n%-34s %9s %11s %8s %9s %11s %8s %9s %11s %7s\n" "operation" "ours s" "openpyxl s" "speed-up" \
  "ours cpu" "openpyxl cpu" "cpu x" "ours MiB" "openpyxl MiB" "memory"
for mode in open-read-save change-all change-one; do
  ours=$(for i in $(seq "$REPEATS"); do run_ours "$mode"; done | summarise)
  ref=$(for i in $(seq "$REPEATS"); do run_ref "$mode"; done | summarise)
  read -r ot om oc <<<"$ours"
  read -r rt rm rc <<<"$ref"
  case "$mode" in
    open-read-save) label="(a) open, read every cell, save";;
    change-all)     label="(b) change every sheet, save";;
    change-one)     label="(c) change one sheet, save, backup";;
  esac
  awk -v l="$label" -v ot="$ot" -v rt="$rt" -v om="$om" -v rm="$rm" -v oc="$oc" -v rc="$rc" 'BEGIN {
    printf "%-34s %9.3f %11.3f %7.1fx %9.3f %11.3f %7.1fx %9.1f %11.1f %7.2f\n", l, ot, rt, rt/ot, oc, rc, rc/oc, om/1024, rm/1024, om/rm }'
done
echo
echo "(c) for us is the grid's save_treeview_to_excel (the grid already shows the sheet):"
cp "$WORK/large.xlsx" "$WORK/ours.xlsx"
read -r s k c l < <(QT_QPA_PLATFORM=offscreen "$BUILD/bin/bench_workbook" change-one "$WORK/ours.xlsx" 2>/dev/null)
printf "    loading that sheet into the grid beforehand took %.3f s\n" "$l"
"$PY" - "$WORK/ours.xlsx" <<'PYEOF'
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
assert wb.sheetnames[0] == "대기열" and len(wb.sheetnames) == 36
assert wb["빈칸추론_Normal"].cell(row=1, column=5).value == "changed by the grid"
print("    openpyxl reads the file we wrote: ok")
PYEOF
