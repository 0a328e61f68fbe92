#!/usr/bin/env bash
# Runs the screenshot tests of a built test tree on real displays: the windows are built, shown and
# saved on Qt's xcb platform, each group of tests under an X server (Xvfb) of its own, so that no
# test's windows cover another's screenshots or take its focus. A test whose name holds "Screens"
# or "Screenshot" is one of them (tests/support/screens.h); here a missing display fails it
# rather than skipping it, and so does a test that leaves no screenshot, and a .png that is no
# picture (scripts/picture_check.py). Each test writes into a folder of its own,
# <tree>/screens-xvfb/<test name>, left there for a person to look at.
# Usage: scripts/screens.sh [tree]   (default build/test)
#   SORVIK_JOBS: how many X servers run side by side (default: half the processors, 1 to 4).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tree="$(cd "${1:-$root/build/test}" && pwd)"  # the tests run in a folder of their own
names='Screens|Screenshot'
cores="$(nproc 2>/dev/null || echo 2)"
groups="${SORVIK_JOBS:-$(( cores / 2 > 4 ? 4 : (cores / 2 < 1 ? 1 : cores / 2) ))}"

mapfile -t tests < <(ctest --test-dir "$tree" -N -R "$names" | sed -n 's/^ *Test *#[0-9]*: //p')
if [ "${#tests[@]}" -eq 0 ]; then
  echo "screens: no screenshot tests in $tree (names with $names)" >&2
  exit 1
fi
[ "$groups" -le "${#tests[@]}" ] || groups="${#tests[@]}"

shots="$tree/screens-xvfb"
work="$(mktemp -d)"
servers=()
cleanup() {
  for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
rm -rf "$shots"
mkdir -p "$shots"

# One X server, on a display number it finds free itself; sets `display` once it takes
# connections.
start_server() {
  local fifo="$work/display.$1"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp 3>"$fifo" >"$work/xvfb.$1.log" 2>&1 &
  servers+=("$!")
  if ! read -r -t 60 display <"$fifo"; then
    echo "screens: Xvfb did not start:" >&2
    cat "$work/xvfb.$1.log" >&2
    exit 1
  fi
}

# The folder of one test's screenshots: its name, with "/" (of a parameterised test) as "_".
folder_of() { echo "$shots/${1//\//_}"; }

# One group: its tests one after the other on one display, each writing into a folder of its own.
run_group() {
  local status=0 test
  for test in "$@"; do
    mkdir -p "$(folder_of "$test")"
    DISPLAY=":$display" QT_QPA_PLATFORM=xcb SORVIK_SCREENS_DIR="$(folder_of "$test")" SORVIK_REQUIRE_DISPLAY=1 \
      ctest --test-dir "$tree" --output-on-failure --no-tests=error -R "^${test//./\\.}\$" || status=1
  done
  return "$status"
}

started=$SECONDS
pids=()
for ((g = 0; g < groups; g++)); do
  group=()
  for ((i = g; i < ${#tests[@]}; i += groups)); do group+=("${tests[$i]}"); done
  start_server "$g"
  run_group "${group[@]}" >"$work/group.$g" 2>&1 &
  pids+=("$!")
done
failed=0
for ((g = 0; g < groups; g++)); do
  wait "${pids[$g]}" || failed=1
  echo "== screenshot tests, display $((g + 1)) of $groups"
  cat "$work/group.$g"
done
# Every .png a test leaves is a picture: a PNG that decodes, with a width and a height above zero
# (scripts/picture_check.py); an empty or broken one fails the pass. Every test leaves at least
# one picture in its folder: one that passed without taking any (a window that was never shown, a
# folder it did not use, a file that is no picture) fails the pass.
find "$shots" -name '*.png' -print0 | sort -z >"$work/pngs"
: >"$work/pictures"
if [ -s "$work/pngs" ]; then
  if ! xargs -0 /usr/bin/python3 "$root/scripts/picture_check.py" <"$work/pngs" >"$work/pictures" 2>"$work/not-pictures"; then
    sed 's/^/screens: not a picture: /' "$work/not-pictures" >&2
    failed=1
  fi
fi
empty=0
for test in "${tests[@]}"; do
  if ! grep -qF "$(folder_of "$test")/" "$work/pictures"; then
    echo "screens: $test left no screenshot in $(folder_of "$test")" >&2
    empty=$((empty + 1))
  fi
done
count="$(wc -l <"$work/pictures")"
echo "screens: ${#tests[@]} tests on $groups displays in $((SECONDS - started)) s; $count screenshots in $shots"
if [ "$empty" -gt 0 ]; then
  echo "screens: $empty test(s) without a screenshot" >&2
  failed=1
fi
exit "$failed"
