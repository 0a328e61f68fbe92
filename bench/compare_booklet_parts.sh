#!/usr/bin/env bash
# Checks that two builds of the booklet export write the same booklet: every part of the package,
# unzipped, byte for byte (the compressed bytes may differ), for workbooks of 1, 37 and 1,000
# questions from make_booklet_workbook.py.
#   bench/compare_booklet_parts.sh OLD_BENCH_BOOKLET NEW_BENCH_BOOKLET
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
OLD="$1"; NEW="$2"
[ -x "$OLD" ] && [ -x "$NEW" ] || { echo "usage: $0 OLD_BENCH_BOOKLET NEW_BENCH_BOOKLET" >&2; exit 2; }
export HOME="$WORK/home" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"
status=0
for n in 1 37 1000; do
  "$PY" "$ROOT/bench/make_booklet_workbook.py" "$WORK/in.xlsx" "$n"
  for side in old new; do
    bin=$OLD; [ "$side" = new ] && bin=$NEW
    cp "$WORK/in.xlsx" "$WORK/run.xlsx"
    "$bin" "$WORK/run.xlsx" "$WORK/$side.docx" "$n" > /dev/null 2>&1
    rm -rf "$WORK/$side" && mkdir -p "$WORK/$side" && (cd "$WORK/$side" && unzip -q ../$side.docx)
  done
  if diff -r "$WORK/old" "$WORK/new" > "$WORK/diff.txt"; then
    echo "$n questions: the same parts ($(cd "$WORK/new" && find . -type f | wc -l) parts)"
  else
    echo "$n questions: the parts differ"; head -20 "$WORK/diff.txt"; status=1
  fi
done
exit $status
