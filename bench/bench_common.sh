# Shared start of the benchmark scripts: the paths, the repeats (first argument, default 3), the
# system Python that has openpyxl, a scratch folder removed at exit, and build_bench TARGET...,
# which builds those benchmarks in the Release tree build/bench. Sourced, not run.
ROOT="$(cd "$(dirname "${BASH_SOURCE[1]}")/.." && pwd)"
BUILD="$ROOT/build/bench"
REPEATS="${1:-3}"
PY=/usr/bin/python3
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

build_bench() {
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSORVIK_BENCH=ON -DSORVIK_TESTS=OFF \
          -DSORVIK_SANITIZE=OFF > "$WORK/cmake.log" 2>&1 || { cat "$WORK/cmake.log"; exit 1; }
    local jobs=()
    if [ -n "${SORVIK_BUILD_JOBS:-}" ]; then jobs=(-j "$SORVIK_BUILD_JOBS"); fi
    ninja -C "$BUILD" "${jobs[@]}" "$@" > "$WORK/ninja.log" 2>&1 || { grep -E "error|FAILED" "$WORK/ninja.log" | head -30; exit 1; }
}
