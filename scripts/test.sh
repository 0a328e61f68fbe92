#!/usr/bin/env bash
# Installs what is missing, builds the test tree (AddressSanitizer and UBSan, the benchmarks
# included but not run) and runs every test; then runs every fuzz target on its seeds and for its
# fixed time, about two minutes in all (scripts/fuzz.sh). Benchmarks are timed in their own Release tree:
# `bash scripts/build.sh bench`.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" test
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$root/build/test" --output-on-failure -j "$(nproc 2>/dev/null || echo 2)"
bash "$root/scripts/fuzz.sh"
