#!/usr/bin/env bash
# The speed table in one run: each row ours against its peer, in pairs of fresh processes (ours,
# peer, ours, peer ...), in-process and as whole processes, with peak memory; then what our grid
# save and our start-up are made of.
#   bench/run_all.sh [repeats]      (repeats: 7 unless given; SORVIK_BUILD_JOBS limits the build)
# Rows:
#   (c)  one grid save with backup on the 36-sheet benchmark workbook: ours bench_workbook change-one
#        (the grid's save_treeview_to_excel with the sheet shown; the process also loads the grid),
#        openpyxl load, change a cell, save, shutil.copy2;
#   (b)  change every sheet and save: ours as the program's every-sheet tools do it (a few sheets at
#        a time, each read, changed and written on a thread of its own: change-all), as a caller
#        that reads and replaces sheet after sheet (change-all-in-turn), and find-and-replace of a
#        word found in every sheet (replace-all); openpyxl the same;
#   booklet of 1,000 빈칸추론_Normal questions through the real export against python-docx;
#   start-up to the drawn login frame with a fresh HOME, the version check answered by the
#        development server, on X (Xvfb when no DISPLAY is set); without a session bus, then with
#        one (dbus-run-session) when none is set.
# The ratio columns are medians of the pairwise ratios peer / ours; memory is ours / peer.
set -euo pipefail
set -- "${1:-7}"
source "$(dirname "$0")/bench_common.sh"
build_bench bench_workbook bench_booklet bench_startup sorvik-devserver sorvik

make_large_workbook >/dev/null
"$PY" "$ROOT/bench/make_booklet_workbook.py" "$WORK/booklet.xlsx" 1000
export QT_QPA_PLATFORM=offscreen
BACKUPS="$HOME/.my_application_data/backups"

ours_wb() { cp "$WORK/large.xlsx" "$WORK/ours.xlsx"; timed "$BUILD/bin/bench_workbook" "$1" "$WORK/ours.xlsx" 2>/dev/null; }
peer_wb() { cp "$WORK/large.xlsx" "$WORK/ref.xlsx"; timed "$PY" "$ROOT/bench/openpyxl_workbook_bench.py" "$1" "$WORK/ref.xlsx" "$BACKUPS"; }
ours_c() { ours_wb change-one; }
peer_c() { peer_wb change-one; }
ours_b() { ours_wb change-all; }
peer_b() { peer_wb change-all; }
ours_t() { ours_wb change-all-in-turn; }
ours_r() { ours_wb replace-all; }
peer_r() { peer_wb replace-all; }
ours_booklet() { cp "$WORK/booklet.xlsx" "$WORK/bo.xlsx"; timed "$BUILD/bin/bench_booklet" "$WORK/bo.xlsx" "$WORK/bo.docx" 2>/dev/null; }
peer_booklet() {
  cp "$WORK/booklet.xlsx" "$WORK/bp.xlsx"
  timed "$PY" "$ROOT/bench/python_docx_booklet.py" "$WORK/bp.xlsx" "$WORK/bp.docx"
}

echo "Paired runs, $REPEATS of each; $(load_line) at the start"
paired_header
paired "(c) one grid save with backup" ours_c peer_c
C_PAIRS="$PAIRS"
paired "(b) change every sheet, save" ours_b peer_b
paired "(b) every sheet in turn, save" ours_t peer_b
paired "(b) find and replace in every sheet" ours_r peer_r
paired "booklet, 1,000 questions" ours_booklet peer_booklet
echo "$(load_line) at the end"

echo
echo "(c) ours, step by step (medians, seconds): the grid load before the save (not in the save's"
echo "    time), then the save: open, the grid's edit, writing the sheet (on threads of its own while"
echo "    the new file takes the unchanged parts), writing the new file (of which copying the"
echo "    unchanged parts), its fsync, rename and folder fsync, reopen, the save's backup copy (made"
echo "    while the fsync runs), and the backup copy of the saved file (timed alone in processes of"
echo "    its own, bench_workbook save-parts)"
read -r load open edit sheets archive copy fsync replace reopen beside <<<"$(columns "$C_PAIRS" 4 13)"
backup=$(for _ in $(seq "$REPEATS"); do ours_wb save-parts; done | PEAK_COLUMN=0 summarise | cut -d' ' -f1)
printf "    load %.4f | open %.4f  edit %.4f  sheet %.4f  file %.4f (copy %.4f)  fsync %.4f (backup copy beside it %.4f)  rename %.4f  reopen %.4f | backup alone %.4f\n" \
  "$load" "$open" "$edit" "$sheets" "$archive" "$copy" "$fsync" "$beside" "$replace" "$reopen" "$backup"

echo
# Start-up: the development server answers the version check; X is Xvfb unless DISPLAY is set.
"$BUILD/bin/sorvik-devserver" 0 > "$WORK/devserver.url" &
DEV=$!
XVFB=""
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  for d in $(seq 90 120); do [ -e "/tmp/.X11-unix/X$d" ] || break; done
  Xvfb ":$d" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB=$!
  export DISPLAY=":$d"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$d" ] && break; sleep 0.1; done
fi
trap 'kill $DEV ${XVFB:-} 2>/dev/null; rm -rf "$WORK"' EXIT
for _ in $(seq 50); do [ -s "$WORK/devserver.url" ] && break; sleep 0.1; done
unset QT_QPA_PLATFORM
[ -n "${DISPLAY:-}" ] || export QT_QPA_PLATFORM=offscreen
# startup_runs [PREFIX...]: bench_startup's runs, started through PREFIX when one is given.
startup_runs() { "$@" "$BUILD/bin/bench_startup" "$(head -1 "$WORK/devserver.url")" "$REPEATS" 2>/dev/null | grep -v '^drawn'; }
echo "Start-up, $(load_line), platform ${QT_QPA_PLATFORM:-xcb on $DISPLAY}:"
startup_runs
# A desktop session has a session bus, which the accessibility bridge asks for when the first
# window shows; without one, libdbus first looks for dbus-launch to start one. The same runs
# again with a session bus of its own.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
  echo "Start-up again, with a session bus (dbus-run-session), as in a desktop session:"
  startup_runs dbus-run-session --
fi
echo "    shared libraries loaded before main: $(ldd "$BUILD/bin/sorvik" | wc -l) (the program); $(ldd "$BUILD/bin/bench_startup" | wc -l) (bench_startup)"
