#!/usr/bin/env bash
# A run of Make Questions over school units of several sizes against the development server:
# builds bench_devserver_run in the Release tree (build/bench) and runs each size in fresh
# processes. Usage: bench/run_devserver_bench.sh [repeats] [passages...] (16 24 40 100 200 unless
# given; 17 types each). Prints per size the medians of the run's wall and processor time, the time
# per passage, the passages analysed, and the server's resident memory before and after the run,
# all of it and its own allocations (the largest peak of the repeats), and the analyses the server
# keeps with the memory it reckons them at (the bound it keeps them under).
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
shift $(( $# > 0 ? 1 : 0 ))
sizes=("$@")
if [ ${#sizes[@]} -eq 0 ]; then sizes=(16 24 40 100 200); fi
build_bench bench_devserver_run
BIN="$BUILD/bin/bench_devserver_run"
export HOME="$WORK/home" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"

echo "Machine load at the start: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; median of $REPEATS runs"
printf "%8s %6s %9s %8s %11s %8s %9s %15s %15s %9s %6s %9s\n" passages types requests "wall s" "ms/passage" "cpu s" analysed \
  "VmRSS MiB" "RssAnon MiB" "peak MiB" kept "kept MiB"
for n in "${sizes[@]}"; do
  read -r p t r wall cpu analysed before after anon_before anon_after peak kept kept_kib <<<"$(PEAK_COLUMN=11 repeat "$BIN" "$n")"
  awk -v p="$p" -v t="$t" -v r="$r" -v w="$wall" -v c="$cpu" -v a="$analysed" -v b="$before" -v f="$after" \
      -v ab="$anon_before" -v af="$anon_after" -v k="$peak" -v kp="$kept" -v kk="$kept_kib" \
    'BEGIN { printf "%8d %6d %9d %8.2f %11.1f %8.2f %9d %6.0f -> %5.0f %6.0f -> %5.0f %9.0f %6d %9.1f\n", p, t, r, w, 1000 * w / p, c, a,
             b / 1024, f / 1024, ab / 1024, af / 1024, k / 1024, kp, kk / 1024 }'
done
echo "Machine load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
