#!/usr/bin/env bash
# Builds the .xlsx fuzz target (clang's libFuzzer with AddressSanitizer and UBSan) in build/fuzz,
# runs every seed workbook of tests/fuzz/corpus once, then fuzzes from them for a fixed time.
# Usage: scripts/fuzz.sh [seconds=60] [jobs=1]
# Fails on any crash or sanitizer report, an input that runs longer than 5 s, or an allocation
# above 512 MiB; the input that did it is kept in build/fuzz/findings. Prints the runs reached.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
jobs="${2:-1}"
build="$root/build/fuzz"
seeds="$root/tests/fuzz/corpus"
findings="$build/findings"

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
# CMake does not switch the compiler of a configured tree: a tree made with another one starts anew.
if [ -f "$build/CMakeCache.txt" ] && ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++-14$" "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORVIK_FUZZ=ON \
      -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 "${launcher[@]}" >/dev/null
ninja -C "$build" -j "${SORVIK_BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}" fuzz_xlsx
fuzzer="$build/bin/fuzz_xlsx"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
rm -rf "$findings"
mkdir -p "$findings" "$work/corpus"
export ASAN_OPTIONS="abort_on_error=0:detect_leaks=1:allocator_may_return_null=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
opts=(-timeout=5 -malloc_limit_mb=512 -rss_limit_mb=2048 -max_len=65536 -artifact_prefix="$findings/")

echo "== the seed workbooks, each once"
"$fuzzer" "${opts[@]}" "$seeds"/* >"$work/seeds.log" 2>&1 || { cat "$work/seeds.log" >&2; echo "A SEED WORKBOOK FAILED" >&2; exit 1; }
echo "$(grep -c '^Executed' "$work/seeds.log") seeds run, no finding"

echo "== fuzzing for $seconds s on $jobs process(es)"
parallel=()
if [ "$jobs" -gt 1 ]; then parallel=(-jobs="$jobs" -workers="$jobs"); fi
status=0
(cd "$work" && "$fuzzer" "${opts[@]}" -max_total_time="$seconds" -print_final_stats=1 "${parallel[@]}" \
   "$work/corpus" "$seeds" >"$work/main.log" 2>&1) || status=$?
logs=("$work/main.log")
if [ "$jobs" -gt 1 ]; then logs=("$work"/fuzz-*.log); fi
runs=$(cat "${logs[@]}" | awk '/^Done [0-9]+ runs/ {n += $2} END {print n + 0}')
for log in "${logs[@]}"; do grep -E "^#[0-9]+.*(DONE|pulse|NEW)" "$log" | tail -n 1 || true; done
echo "runs: $runs in $seconds s ($jobs process(es)); corpus: $(ls "$work/corpus" | wc -l) inputs"
if [ "$status" -ne 0 ] || [ -n "$(ls -A "$findings")" ]; then
  echo "FUZZING FOUND A PROBLEM (status $status); inputs kept in $findings:" >&2
  ls -l "$findings" >&2
  cat "${logs[@]}" | grep -E -A40 "^==[0-9]+==ERROR|ERROR: libFuzzer|runtime error|SUMMARY" | head -n 80 >&2 || true
  exit 1
fi
