#!/usr/bin/env bash
# Configures and builds one tree. Usage: build.sh release|test|bench
#   SORVIK_JOBS limits the build's jobs (default: all processors).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
kind="${1:-release}"
jobs="${SORVIK_JOBS:-$(nproc 2>/dev/null || echo 2)}"
case "$kind" in
  release) args=(-DCMAKE_BUILD_TYPE=Release -DSORVIK_TESTS=OFF) ;;
  # The test tree builds the benchmarks too (not timed there), so CI compiles them once with the
  # libraries the tests already built.
  # Line tables only (-g1): the sanitizers' reports keep their files and lines, and the tree
  # compiles in about three quarters of the time.
  test)    args=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DSORVIK_SANITIZE=ON -DSORVIK_TESTS=ON -DSORVIK_BENCH=ON) ;;
  bench)   args=(-DCMAKE_BUILD_TYPE=Release -DSORVIK_TESTS=OFF -DSORVIK_BENCH=ON) ;;
  *) echo "usage: $0 release|test|bench" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$root/build/$kind" -G Ninja "${args[@]}" >/dev/null
ninja -C "$root/build/$kind" -j "$jobs"
