#!/usr/bin/env bash
# The workbook tools of the "편집" and "파일" menus on the large workbook, ours and python3-openpyxl's
# doing the same in fresh processes on fresh copies, side by side: (a) find and replace of a word
# found in every sheet over every sheet and every column, (b) the passage-number edit over every
# sheet, (c) merging two copies; then (d) our merge of ten copies against one.
# Usage: bench/run_tools_bench.sh [repeats]
set -euo pipefail

source "$(dirname "$0")/bench_common.sh"
build_bench bench_workbook

make_large_workbook
for i in $(seq 1 10); do cp "$WORK/large.xlsx" "$WORK/copy$i.xlsx"; done

ours() { QT_QPA_PLATFORM=offscreen "$BUILD/bin/bench_workbook" "$@" 2>/dev/null; }
ref()  { "$PY" "$ROOT/bench/openpyxl_workbook_bench.py" "$@"; }
run_ours() {
  case "$1" in
    merge) merge_copies 2;;
    *) cp "$WORK/large.xlsx" "$WORK/ours.xlsx"; ours "$1" "$WORK/ours.xlsx";;
  esac
}
run_ref() {
  case "$1" in
    merge) rm -f "$WORK/ref_out.xlsx"; ref merge "$WORK/ref_out.xlsx" "$WORK/copy1.xlsx" "$WORK/copy2.xlsx";;
    *) cp "$WORK/large.xlsx" "$WORK/ref.xlsx"; ref "$1" "$WORK/ref.xlsx" "$HOME/.my_application_data/backups";;
  esac
}
# Our merge of the first N copies into a fresh file.
merge_copies() {
  local files=()
  for i in $(seq "$1"); do files+=("$WORK/copy$i.xlsx"); done
  rm -f "$WORK/out.xlsx"; ours merge "$WORK/out.xlsx" "${files[@]}"
}

echo "Machine load while measuring: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
printf "\n%-44s %8s %11s %8s %9s %12s %7s\n" "operation" "ours s" "openpyxl s" "speed-up" "ours MiB" "openpyxl MiB" "memory"
for mode in replace-all number-edit merge; do
  read -r ot om _ <<<"$(repeat run_ours "$mode")"
  read -r rt rm _ <<<"$(repeat run_ref "$mode")"
  case "$mode" in
    replace-all) label="(a) replace a word, 전체유형, 전체";;
    number-edit) label="(b) passage-number edit, 전체유형";;
    merge)       label="(c) merge two copies";;
  esac
  awk -v l="$label" -v ot="$ot" -v rt="$rt" -v om="$om" -v rm="$rm" 'BEGIN {
    printf "%-44s %8.3f %11.3f %7.1fx %9.1f %12.1f %7.2f\n", l, ot, rt, rt/ot, om/1024, rm/1024, om/rm }'
done

echo
read -r t1 m1 _ <<<"$(repeat merge_copies 1)"
read -r t10 m10 _ <<<"$(repeat merge_copies 10)"
awk -v t1="$t1" -v t10="$t10" -v m1="$m1" -v m10="$m10" 'BEGIN {
  printf "(d) our merge: one copy %.3f s, %.1f MiB; ten copies %.3f s, %.1f MiB; ten / one = %.1fx\n", t1, m1/1024, t10, m10/1024, t10/t1 }'
"$PY" - "$WORK/out.xlsx" <<'PYEOF'
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
assert wb.sheetnames[0] == "대기열" and len(wb.sheetnames) == 36
ws = wb["빈칸추론_Normal"]
assert sum(1 for _ in ws.iter_rows(values_only=True)) == 2000
print("    openpyxl reads the ten-copy merge: ok (2000 rows a sheet)")
PYEOF
