#!/usr/bin/env bash
# Builds the fuzz targets (clang's libFuzzer with AddressSanitizer and UBSan) in build/fuzz and runs
# them side by side, one process each unless asked for more: every seed of its folder once, then
# fuzzing from the seeds for the target's time. Their reports follow in the list's order.
# Usage: scripts/fuzz.sh [target ...]      (no target: every target of the list below)
#   SORVIK_FUZZ_SECONDS  replaces each target's time; SORVIK_FUZZ_JOBS runs each on that many
#   processes (default 1); SORVIK_BUILD_JOBS limits the build (default: all processors);
#   SORVIK_FUZZ_BUILD_ONLY=1 builds the targets and runs none (scripts/test.sh builds them so
#   beside its tests).
# A target fails on any crash or sanitizer report, an input that runs longer than 5 s, or an
# allocation above 512 MiB; the input that did it is kept in build/fuzz/findings/<target>. Every
# target runs even after one failed; the script then fails. Prints the runs each target reached.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# One line per target: "executable:seed folder under tests/fuzz/seeds:seconds". The executable is
# made by tests/fuzz/CMakeLists.txt; adding a target there and a line here is all it takes.
targets=(
  "fuzz_xlsx:xlsx:60"
  "fuzz_window_state:window_state:30"
  "fuzz_app_settings:app_settings:30"
  "fuzz_cover:cover:30"
)

build="$root/build/fuzz"
jobs="${SORVIK_FUZZ_JOBS:-1}"

# The targets asked for, in the list's order.
selected=()
for entry in "${targets[@]}"; do
  name="${entry%%:*}"
  if [ "$#" -eq 0 ] || printf '%s\n' "$@" | grep -qx "$name"; then selected+=("$entry"); fi
done
for wanted in "$@"; do
  printf '%s\n' "${targets[@]}" | grep -q "^$wanted:" || { echo "no fuzz target named $wanted" >&2; exit 2; }
done
names=()
for entry in "${selected[@]}"; do names+=("${entry%%:*}"); done

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
# CMake does not switch the compiler of a configured tree: a tree made with another one starts anew.
if [ -f "$build/CMakeCache.txt" ] && ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++-14$" "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORVIK_FUZZ=ON \
      -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 "${launcher[@]}" >/dev/null
ninja -C "$build" -j "${SORVIK_BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}" "${names[@]}"
if [ -n "${SORVIK_FUZZ_BUILD_ONLY:-}" ]; then exit 0; fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A quarantine of 16 MiB (not 256) keeps freed memory poisoned for far longer than one input lives
# and lets the allocator reuse warm pages: about twice the runs for the targets over the program.
export ASAN_OPTIONS="abort_on_error=0:detect_leaks=1:allocator_may_return_null=0:quarantine_size_mb=16"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
parallel=()
if [ "$jobs" -gt 1 ]; then parallel=(-jobs="$jobs" -workers="$jobs"); fi

# Runs one target; prints its summary line into $work/<target>.summary and returns non-zero on a
# finding.
run_target() {
  local name="$1" seeds="$root/tests/fuzz/seeds/$2" seconds="${SORVIK_FUZZ_SECONDS:-$3}"
  local fuzzer="$build/bin/$name" findings="$build/findings/$name" dir="$work/$name"
  rm -rf "$findings"
  mkdir -p "$findings" "$dir/corpus"
  local opts=(-timeout=5 -malloc_limit_mb=512 -rss_limit_mb=2048 -max_len=65536 -artifact_prefix="$findings/")

  echo "== $name: the seeds of tests/fuzz/seeds/$2, each once"
  if ! "$fuzzer" "${opts[@]}" "$seeds"/* >"$dir/seeds.log" 2>&1; then
    cat "$dir/seeds.log" >&2
    echo "$name: A SEED FAILED" >&2
    echo "$name: a seed failed" >>"$work/$name.summary"
    return 1
  fi
  echo "$(grep -c '^Executed' "$dir/seeds.log") seeds run, no finding"

  echo "== $name: fuzzing for $seconds s on $jobs process(es)"
  local status=0
  (cd "$dir" && "$fuzzer" "${opts[@]}" -max_total_time="$seconds" -print_final_stats=1 "${parallel[@]}" \
     "$dir/corpus" "$seeds" >"$dir/main.log" 2>&1) || status=$?
  local logs=("$dir/main.log")
  if [ "$jobs" -gt 1 ]; then logs=("$dir"/fuzz-*.log); fi
  local runs
  runs=$(cat "${logs[@]}" | awk '/^Done [0-9]+ runs/ {n += $2} END {print n + 0}')
  for log in "${logs[@]}"; do grep -E "^#[0-9]+.*(DONE|pulse|NEW)" "$log" | tail -n 1 || true; done
  local line="$name: $runs runs in $seconds s ($jobs process(es)); corpus: $(ls "$dir/corpus" | wc -l) inputs"
  if [ "$status" -ne 0 ] || [ -n "$(ls -A "$findings")" ]; then
    echo "$name: FUZZING FOUND A PROBLEM (status $status); inputs kept in $findings:" >&2
    ls -l "$findings" >&2
    cat "${logs[@]}" | grep -E -A40 "^==[0-9]+==ERROR|ERROR: libFuzzer|runtime error|SUMMARY" | head -n 80 >&2 || true
    echo "$line; FOUND A PROBLEM" >>"$work/$name.summary"
    return 1
  fi
  echo "$line"
  echo "$line" >>"$work/$name.summary"
}

pids=()
for entry in "${selected[@]}"; do
  IFS=: read -r name seeds seconds <<<"$entry"
  (run_target "$name" "$seeds" "$seconds" || exit 1) >"$work/$name.out" 2>&1 &
  pids+=("$!")
done
failed=0
for i in "${!selected[@]}"; do
  name="${selected[$i]%%:*}"
  wait "${pids[$i]}" || failed=1
  cat "$work/$name.out"
done
echo "== summary"
for name in "${names[@]}"; do cat "$work/$name.summary"; done
exit "$failed"
