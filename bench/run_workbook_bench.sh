#!/usr/bin/env bash
# Builds the benchmark in a Release tree (build/bench), generates the large workbook with
# python3-openpyxl in its own process, and measures each operation in fresh processes, ours and
# openpyxl's on copies of the same file. Then (c) on workbooks twice and four times as large, with
# the parts of our save timed, and the sheet switch on the workbook as LibreOffice saves it (shared
# strings) against the same workbook with inline strings. Usage: bench/run_workbook_bench.sh [repeats]
set -euo pipefail

source "$(dirname "$0")/bench_common.sh"
build_bench bench_workbook

make_large_workbook

# One measurement on a fresh copy of SRC; prints the program's figures ("seconds peak_kib cpu_seconds ...").
run_ours() { cp "$2" "$WORK/ours.xlsx"; QT_QPA_PLATFORM=offscreen "$BUILD/bin/bench_workbook" "$1" "$WORK/ours.xlsx" 2>/dev/null; }
run_ref()  { cp "$2" "$WORK/ref.xlsx"; "$PY" "$ROOT/bench/openpyxl_workbook_bench.py" "$1" "$WORK/ref.xlsx" "$HOME/.my_application_data/backups"; }

# The wall time of a whole process (start, libraries, the operation, exit) on a fresh copy of SRC.
process_time() {  # ours|ref MODE SRC
  local s e
  s=$(date +%s.%N)
  if [ "$1" = ours ]; then run_ours "$2" "$3" >/dev/null; else run_ref "$2" "$3" >/dev/null; fi
  e=$(date +%s.%N)
  awk -v s="$s" -v e="$e" 'BEGIN { printf "%.4f\n", e - s }'
}


header() {
  printf "\n%-40s %9s %11s %8s %9s %11s %8s %9s %11s %7s\n" "operation" "ours s" "openpyxl s" "speed-up" \
    "ours cpu" "openpyxl cpu" "cpu x" "ours MiB" "openpyxl MiB" "memory"
}
line() {  # label "ours figures" "openpyxl figures"
  read -r ot om oc _ <<<"$2"
  read -r rt rm rc _ <<<"$3"
  awk -v l="$1" -v ot="$ot" -v rt="$rt" -v om="$om" -v rm="$rm" -v oc="$oc" -v rc="$rc" 'BEGIN {
    printf "%-40s %9.3f %11.3f %7.2fx %9.3f %11.3f %7.1fx %9.1f %11.1f %7.2f\n", l, ot, rt, rt/ot, oc, rc, rc/oc, om/1024, rm/1024, om/rm }'
}

echo "Machine load while measuring: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
header
for mode in open-read-save change-all change-one; do
  ours=$(repeat run_ours "$mode" "$WORK/large.xlsx")
  ref=$(repeat run_ref "$mode" "$WORK/large.xlsx")
  case "$mode" in
    open-read-save) label="(a) open, read every cell, save";;
    change-all)     label="(b) change every sheet, save";;
    change-one)     label="(c) change one sheet, save, backup";;
  esac
  line "$label" "$ours" "$ref"
  if [ "$mode" = change-one ]; then c_large="$ours"; c_large_ref="$ref"; fi
done
echo
echo "(c) for us is the grid's save_treeview_to_excel (the grid already shows the sheet):"
read -r _ _ _ l _ <<<"$c_large"
printf "    loading that sheet into the grid beforehand took %.3f s\n" "$l"
# The last (c) run left its file in ours.xlsx.
"$PY" - "$WORK/ours.xlsx" <<'PYEOF'
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
assert wb.sheetnames[0] == "대기열" and len(wb.sheetnames) == 36
assert wb["빈칸추론_Normal"].cell(row=1, column=5).value == "changed by the grid"
print("    openpyxl reads the file we wrote: ok")
PYEOF

echo
echo "(c) on larger workbooks (more sheets, the same changed sheet), and what our save is made of:"
echo "    backup = the backup copy alone; fsync = an fsync of as many bytes; copy = a save that"
echo "    changes nothing (open, copy every part, fsync, rename); process = the whole process, start to exit"
printf "%-22s %6s %8s %11s %8s %8s %8s %8s %10s %10s %8s\n" "workbook" "MB" "ours s" "openpyxl s" "speed-up" "backup" "fsync" \
  "copy" "ours proc" "opxl proc" "proc x"
for levels in 1 2 4; do
  if [ "$levels" = 1 ]; then src="$WORK/large.xlsx"; ours="$c_large"; ref="$c_large_ref"
  else
    src="$WORK/large$levels.xlsx"
    "$PY" "$ROOT/bench/make_large_workbook.py" "$src" 200 "$levels"
    ours=$(repeat run_ours change-one "$src")
    ref=$(repeat run_ref change-one "$src")
  fi
  parts=$(PEAK_COLUMN=0 repeat run_ours save-parts "$src")
  op=$(PEAK_COLUMN=0 repeat process_time ours change-one "$src")
  rp=$(PEAK_COLUMN=0 repeat process_time ref change-one "$src")
  read -r ot _ <<<"$ours"
  read -r ob of oy <<<"$parts"
  read -r rt _ <<<"$ref"
  awk -v l="$((1 + 35 * levels)) sheets ($levels x)" -v mb="$(stat -c %s "$src")" -v ot="$ot" -v rt="$rt" -v ob="$ob" -v of="$of" \
      -v oy="$oy" -v op="$op" -v rp="$rp" 'BEGIN {
    printf "%-22s %6.1f %8.3f %11.3f %7.1fx %8.3f %8.3f %8.3f %10.3f %10.3f %7.1fx\n", l, mb/1e6, ot, rt, rt/ot, ob, of, oy, op, rp, rp/op }'
done

echo
if ! command -v soffice >/dev/null; then echo "LibreOffice is not installed: no shared-strings workbook."; exit 0; fi
echo "The workbook as LibreOffice saves it (shared strings, a run with its font for each script):"
soffice --headless "-env:UserInstallation=file://$WORK/lo-profile" --convert-to xlsx:"Calc MS Excel 2007 XML" \
  --outdir "$WORK/lo" "$WORK/large.xlsx" >/dev/null 2>&1
LO="$WORK/lo/large.xlsx"
"$PY" - "$LO" <<'PYEOF'
import sys, zipfile
info = zipfile.ZipFile(sys.argv[1]).getinfo("xl/sharedStrings.xml")
print("    shared-strings part: %.1f MiB of XML (%.1f MiB stored)" % (info.file_size / 2**20, info.compress_size / 2**20))
PYEOF
# The same workbook with every sheet written anew by us, with inline strings.
cp "$LO" "$WORK/lo-inline.xlsx"
QT_QPA_PLATFORM=offscreen "$BUILD/bin/bench_workbook" change-all "$WORK/lo-inline.xlsx" >/dev/null 2>&1
shared=$(repeat run_ours switch "$LO")
inline=$(repeat run_ours switch "$WORK/lo-inline.xlsx")
read -r ss _ _ sf sa <<<"$shared"
read -r is _ _ if ia <<<"$inline"
awk -v ss="$ss" -v is="$is" -v sf="$sf" -v if_="$if" -v sa="$sa" -v ia="$ia" 'BEGIN {
  printf "    sheet switch (median of 10): shared strings %.4f s, inline strings %.4f s: %.2f times\n", ss, is, ss/is
  printf "    after the grid saved a sheet:  shared strings %.4f s, inline strings %.4f s: %.2f times\n", sa, ia, sa/ia
  printf "    first load (\"대기열\", reads the table): shared strings %.3f s, inline strings %.3f s\n", sf, if_ }'
header
line "(a) on the LibreOffice workbook" "$(repeat run_ours open-read-save "$LO")" "$(repeat run_ref open-read-save "$LO")"
