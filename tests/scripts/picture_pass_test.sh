#!/usr/bin/env bash
# scripts/screens.sh on a small ctest tree of three screenshot tests of its own: it passes when each
# test leaves a picture in its own folder, and fails, naming the test, when one of them passes
# without leaving any. Needs cmake, ctest and Xvfb, as scripts/screens.sh does; a missing one fails.
# Run by ctest (tests/CMakeLists.txt); alone: bash tests/scripts/picture_pass_test.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
picture="$root/assets/images/combo_arrow.png"

fail() { echo "picture pass test: $1" >&2; exit 1; }

# A tree whose tests copy the picture into the folder they are given, under the names they are
# given (none: the test writes nothing and passes).
make_tree() {
  local tree="$work/$1"
  shift
  mkdir -p "$tree"
  printf '#!/bin/sh\nfor name in "$@"; do cp "%s" "$SORVIK_SCREENS_DIR/$name.png" || exit 1; done\n' "$picture" >"$tree/take.sh"
  {
    echo 'cmake_minimum_required(VERSION 3.25)'
    echo 'project(pictures NONE)'
    echo 'enable_testing()'
    echo 'add_test(NAME Pictures.FirstScreens COMMAND sh ${CMAKE_SOURCE_DIR}/take.sh first)'
    echo 'add_test(NAME Pictures.SecondScreenshots COMMAND sh ${CMAKE_SOURCE_DIR}/take.sh second other)'
    echo "add_test(NAME Pictures.ThirdScreens COMMAND sh \${CMAKE_SOURCE_DIR}/take.sh $*)"
    echo 'add_test(NAME Pictures.NoPicturesWanted COMMAND sh ${CMAKE_SOURCE_DIR}/take.sh)'
  } >"$tree/CMakeLists.txt"
  cmake -S "$tree" -B "$tree/build" >"$work/cmake.log" 2>&1 || { cat "$work/cmake.log" >&2; fail "cmake failed"; }
}

# Every test leaves a picture: the pass passes, each test's pictures in its own folder.
make_tree all third
status=0
SORVIK_JOBS=2 bash "$root/scripts/screens.sh" "$work/all/build" >"$work/all.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$work/all.log" >&2; fail "the pass failed with every test leaving a picture"; }
shots="$work/all/build/screens-xvfb"
for expected in "Pictures.FirstScreens:first.png" "Pictures.SecondScreenshots:other.png second.png" \
                "Pictures.ThirdScreens:third.png"; do
  folder="${expected%%:*}"
  got="$(cd "$shots/$folder" 2>/dev/null && ls | sort | xargs)" || got=""
  [ "$got" = "${expected#*:}" ] || fail "$folder holds \"$got\", not \"${expected#*:}\""
done
[ ! -e "$shots/Pictures.NoPicturesWanted" ] || fail "a test without \"Screens\" in its name ran in the pass"

# The third passes without a picture: the pass fails and names it.
make_tree none
status=0
SORVIK_JOBS=2 bash "$root/scripts/screens.sh" "$work/none/build" >"$work/none.log" 2>&1 || status=$?
[ "$status" -ne 0 ] || { cat "$work/none.log" >&2; fail "the pass passed with a test that left no picture"; }
grep -q "screens: Pictures.ThirdScreens left no screenshot" "$work/none.log" ||
  { cat "$work/none.log" >&2; fail "the failure does not name the test that left no picture"; }
grep -q "screens: Pictures.FirstScreens left no" "$work/none.log" && fail "a test with a picture is named as one without"
echo "picture pass test: passed"
