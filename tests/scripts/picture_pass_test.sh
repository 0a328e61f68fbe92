#!/usr/bin/env bash
# scripts/screens.sh on a small ctest tree of three screenshot tests of its own: it passes when each
# test leaves a picture in its own folder, and fails, naming the test, when one of them passes
# without leaving any, and naming the file, when one leaves a .png that is no picture (empty, text,
# cut short, no pixels, its data damaged). Needs cmake, ctest, Xvfb and python3, as
# scripts/screens.sh does; a missing one fails.
# Run by ctest (tests/CMakeLists.txt); alone: bash tests/scripts/picture_pass_test.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
picture="$root/assets/images/combo_arrow.png"

fail() { echo "picture pass test: $1" >&2; exit 1; }

# Files named .png that are no pictures: a PNG of 0 x 1 pixels whose chunks are all sound, and the
# picture with one byte of its image data changed (its checksum made good again).
/usr/bin/python3 - "$picture" "$work/no-pixels.png" "$work/damaged.png" <<'PY'
import struct, sys, zlib
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
signature = b"\x89PNG\r\n\x1a\n"
with open(sys.argv[2], "wb") as f:
    f.write(signature + chunk(b"IHDR", struct.pack(">IIBBBBB", 0, 1, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"\0")) + chunk(b"IEND", b""))
data = open(sys.argv[1], "rb").read()
at = data.index(b"IDAT") - 4
length = struct.unpack(">I", data[at:at + 4])[0]
body = bytearray(data[at + 8:at + 8 + length])
body[len(body) // 2] ^= 0xFF
with open(sys.argv[3], "wb") as f:
    f.write(data[:at] + chunk(b"IDAT", bytes(body)) + data[at + 12 + length:])
PY

# A tree whose tests write into the folder they are given the files they are named: "name" the
# picture as name.png, "name:kind" a .png that is no picture (empty, text, cut, no-pixels,
# damaged); none: the test writes nothing and passes.
make_tree() {
  local tree="$work/$1"
  shift
  mkdir -p "$tree"
  cat >"$tree/take.sh" <<SH
#!/bin/sh
for wanted in "\$@"; do
  out="\$SORVIK_SCREENS_DIR/\${wanted%%:*}.png"
  case "\$wanted" in
    *:empty) : >"\$out" ;;
    *:text) echo "no picture" >"\$out" ;;
    *:cut) head -c 60 "$picture" >"\$out" ;;
    *:no-pixels) cp "$work/no-pixels.png" "\$out" ;;
    *:damaged) cp "$work/damaged.png" "\$out" ;;
    *) cp "$picture" "\$out" ;;
  esac || exit 1
done
SH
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
# The third leaves a .png that is no picture, alone or beside a picture: the pass fails and names
# the file; alone, the test counts as one that left no picture.
for kind in empty text cut no-pixels damaged; do
  for beside in "" "third"; do
    make_tree "$kind$beside" "broken:$kind" $beside
    status=0
    SORVIK_JOBS=2 bash "$root/scripts/screens.sh" "$work/$kind$beside/build" >"$work/$kind.log" 2>&1 || status=$?
    [ "$status" -ne 0 ] || { cat "$work/$kind.log" >&2; fail "the pass passed with a .png that is $kind${beside:+ beside a picture}"; }
    grep -q "screens: not a picture: .*/Pictures.ThirdScreens/broken.png: " "$work/$kind.log" ||
      { cat "$work/$kind.log" >&2; fail "the failure does not name the $kind .png"; }
    if [ -z "$beside" ]; then
      grep -q "screens: Pictures.ThirdScreens left no screenshot" "$work/$kind.log" ||
        { cat "$work/$kind.log" >&2; fail "a test that left only a $kind .png counts as one with a picture"; }
    fi
    grep -q "not a picture: .*/Pictures.FirstScreens/" "$work/$kind.log" && fail "a picture is named as no picture"
  done
done
echo "picture pass test: passed"
