#!/usr/bin/env bash
# The whole booklet export against python-docx, and the export of two commits side by side.
#   bench/run_booklet_bench.sh [repeats]                 ours against python-docx (1,000 questions)
#   bench/run_booklet_bench.sh [repeats] --commits A B   the export built at commit A against at B
# Ours is bench_booklet (the converter's excel_to_word with the default settings, as the export
# window starts it) in the Release tree build/bench; the peer is bench/python_docx_booklet.py. The
# workbook ("대기열" and "빈칸추론_Normal" with 1,000 questions) comes from
# bench/make_booklet_workbook.py. Runs go in pairs (A B A B ...): the figures are medians, and the
# ratios medians of the pairwise ratios. The commits are built from `git archive` in
# build/commits/SHA, with this tree's bench_booklet added. When B's program sets the allocator at
# start, two more rows set B's export with the C runtime's own settings beside both.
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
COUNT=1000

export HOME="$WORK/home" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"
"$PY" "$ROOT/bench/make_booklet_workbook.py" "$WORK/booklet.xlsx" "$COUNT"

# build_commit SHA: a Release tree of that commit with bench_booklet, in build/commits/SHA.
build_commit() {
  local sha dir
  sha=$(git -C "$ROOT" rev-parse --short "$1")
  dir="$ROOT/build/commits/$sha"
  if [ ! -d "$dir/src/src" ]; then
    mkdir -p "$dir/src"
    git -C "$ROOT" archive "$sha" | tar -x -C "$dir/src"
  fi
  cmp -s "$ROOT/bench/booklet_bench.cpp" "$dir/src/bench/booklet_bench.cpp" ||
    cp "$ROOT/bench/booklet_bench.cpp" "$ROOT/bench/bench_measure.h" "$dir/src/bench/"
  if [ ! -x "$dir/build/bin/bench_booklet" ] || [ "$dir/src/bench/booklet_bench.cpp" -nt "$dir/build/bin/bench_booklet" ]; then
    # The allocator set as that commit's program sets it at start.
    local blocks=""
    if grep -q return_large_blocks "$dir/src/src/app/ui/startup.cpp"; then blocks=SORVIK_BENCH_LARGE_BLOCKS; fi
    grep -q bench_booklet "$dir/src/bench/CMakeLists.txt" || cat >> "$dir/src/bench/CMakeLists.txt" <<CMAKE
add_executable(bench_booklet booklet_bench.cpp)
target_link_libraries(bench_booklet PRIVATE sorvik_core)
target_compile_definitions(bench_booklet PRIVATE SORVIK_SOURCE_DIR="\${CMAKE_SOURCE_DIR}" $blocks)
CMAKE
    cmake -S "$dir/src" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSORVIK_BENCH=ON -DSORVIK_TESTS=OFF \
          -DSORVIK_SANITIZE=OFF > "$WORK/cmake-$sha.log" 2>&1 || { cat "$WORK/cmake-$sha.log" >&2; exit 1; }
    local jobs=()
    if [ -n "${SORVIK_BUILD_JOBS:-}" ]; then jobs=(-j "$SORVIK_BUILD_JOBS"); fi
    ninja -C "$dir/build" "${jobs[@]}" bench_booklet > "$WORK/ninja-$sha.log" 2>&1 || { grep -E "error|FAILED" "$WORK/ninja-$sha.log" | head -30 >&2; exit 1; }
  fi
  echo "$dir/build/bin/bench_booklet"
}

export_with() {  # BINARY: one export in a fresh process, on a fresh copy of the workbook
  cp "$WORK/booklet.xlsx" "$WORK/run.xlsx"
  timed "$1" "$WORK/run.xlsx" "$WORK/out.docx" "$COUNT" 2>/dev/null
}

# The processor time of the last paired row (third figure of each side): medians and the median of
# the pairwise ratios. Other work on a busy machine adds waiting to the wall times, less to these.
cpu_line() {
  awk -F' [|] ' '
    function med(x, n,   i, j, t) { for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (x[j] < x[i]) { t = x[i]; x[i] = x[j]; x[j] = t }
                                  return n % 2 ? x[(n + 1) / 2] : (x[n / 2] + x[n / 2 + 1]) / 2 }
    { split($1, a, " "); split($2, b, " "); n++; o[n] = a[3]; p[n] = b[3]; r[n] = b[3] / a[3] }
    END { printf "    processor time in the export: %.4f s / %.4f s, ratio %.2fx\n", med(o, n), med(p, n), med(r, n) }' "$PAIRS"
}

if [ "${2:-}" = "--commits" ]; then
  A=$(build_commit "$3")
  B=$(build_commit "$4")
  ours() { export_with "$A"; }
  peer() { export_with "$B"; }
  echo "The booklet of $COUNT questions, built at $3 (ours) and at $4 (peer); $(load_line)"
  paired_header
  paired "export: $3 / $4" ours peer
  cpu_line
  # Where the later commit's program sets the allocator at start (platform::return_large_blocks),
  # the same export with the C runtime's own settings shows its cost.
  if grep -q SORVIK_BENCH_LARGE_BLOCKS "$(dirname "$(dirname "$B")")/../src/bench/CMakeLists.txt"; then
    plain() { SORVIK_BENCH_ALLOCATOR=default export_with "$B"; }
    paired "export: $4 default allocator / $4" plain peer
    cpu_line
    paired "export: $3 / $4 default allocator" ours plain
    cpu_line
  fi
  exit 0
fi

build_bench bench_booklet
ours() { export_with "$BUILD/bin/bench_booklet"; }
peer() {
  cp "$WORK/booklet.xlsx" "$WORK/ref.xlsx"
  timed "$PY" "$ROOT/bench/python_docx_booklet.py" "$WORK/ref.xlsx" "$WORK/ref.docx" "$COUNT"
}
echo "The booklet of $COUNT questions (빈칸추론_Normal, default settings), ours against python-docx; $(load_line)"
paired_header
paired "booklet, $COUNT questions" ours peer
