#!/usr/bin/env bash
# Installs what is missing; checks the sources (scripts/checks/: no pointer to a chapter, piece or
# section of an outside document in place of saying what the code does; every include in the order
# of the folders, none relative or computed, no widget header outside a ui/ folder); builds the
# test tree (AddressSanitizer and UBSan, the benchmarks included but not run, each library linked
# on its own over the levels below it) and runs every test, the screenshot tests on real displays
# under Xvfb (scripts/screens.sh, every picture decoded); then runs every fuzz target
# on its seeds and for its fixed time, about two minutes in all (scripts/fuzz.sh); then starts the
# program as a new user would, with scripts/run.sh as it stands, and checks that it logs in.
# Benchmarks are timed in their own Release tree: `bash scripts/build.sh bench`.
#   SORVIK_JOBS limits the jobs of the builds and the tests (default: all processors).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# Each step's time, printed as it ends and together at the end.
times=()
step_start=$SECONDS
took() {
  times+=("$1 $((SECONDS - step_start)) s")
  echo "== $1: $((SECONDS - step_start)) s"
  step_start=$SECONDS
}
bash "$root/scripts/install-deps.sh"
took "install"

# The sources' own checks, in seconds and before anything is built; each runs, then any failure
# stops the run.
checks_status=0
for check in "$root"/scripts/checks/[!_]*.py; do
  /usr/bin/python3 "$check" "$root" || checks_status=1
done
[ "$checks_status" -eq 0 ] || { echo "the checks of scripts/checks/ failed" >&2; exit 1; }
took "the sources' checks"

bash "$root/scripts/build.sh" test
took "the test tree's build"
# The fuzz targets are built from every plain source under the fuzzer's flags, and then the
# Release tree that scripts/run.sh builds: both builds run beside the tests at the lowest
# priority, one after the other, on the processors the tests leave idle while they wait (on
# LibreOffice, on their servers, on windows). The fuzz step finds its targets built, and the
# front door runs scripts/run.sh as it stands, whose own build then has nothing left to do.
fuzz_build_log="$(mktemp)"
if [ -n "${SORVIK_JOBS:-}" ]; then export SORVIK_BUILD_JOBS="${SORVIK_BUILD_JOBS:-$SORVIK_JOBS}"; fi
# A session of its own, so that a run that stops early ends the builds as a whole.
setsid nice -n 19 bash -c 'set -e
  SORVIK_FUZZ_BUILD_ONLY=1 bash "$1/scripts/fuzz.sh"
  SORVIK_JOBS="${SORVIK_BUILD_JOBS:-${SORVIK_JOBS:-}}" bash "$1/scripts/build.sh" release' _ "$root" \
  >"$fuzz_build_log" 2>&1 &
fuzz_build=$!
trap 'kill -- -"$fuzz_build" 2>/dev/null || true; rm -f "$fuzz_build_log"' EXIT
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# install-deps.sh installed LibreOffice and Xvfb: a test that needs either and finds it missing
# fails here instead of passing as skipped (tests/support/require.h, the one rule for such tests;
# the cases of files their user may not write run as the ordinary user, so root skips none). The
# screenshot tests run in the pass after this one, on displays of their own; one left in this pass
# (a name without "Screens" or "Screenshot") fails for want of a display.
export SORVIK_REQUIRE_LIBREOFFICE=1 SORVIK_REQUIRE_DISPLAY=1
ctest --test-dir "$root/build/test" --output-on-failure -j "${SORVIK_JOBS:-$(nproc 2>/dev/null || echo 2)}" \
  -E 'Screens|Screenshot'
took "the tests"
bash "$root/scripts/screens.sh" "$root/build/test"
took "the screenshot tests"
fuzz_build_status=0
wait "$fuzz_build" || fuzz_build_status=$?
if [ "$fuzz_build_status" -ne 0 ]; then
  cat "$fuzz_build_log" >&2
  echo "the fuzz targets' or the Release tree's build failed" >&2
  exit 1
fi
took "the rest of the fuzz targets' and the Release tree's builds"

# The fuzz targets run on one core each, which leaves the others to the Release build that
# scripts/run.sh makes: the front door (below) runs beside them, and both must pass.
front_door() (
# ---- The front door: scripts/run.sh as it stands, headless, in a home of its own whose
# remembered login ("auto login" ticked) signs in by itself. The development server's record
# must show the token request and the login log; then the program is closed, and the script
# must end with it and end the server. The script ending before the login is a failure.
front_home="$(mktemp -d)"
front_log="$front_home/run.log"
front_run=""
# Whatever happens, nothing of the run stays behind.
trap 'if [ -n "$front_run" ]; then kill -- -"$front_run" 2>/dev/null || true; fi; rm -rf "$front_home"' EXIT

# True while the process runs (a zombie has ended).
running() {
  local state
  state="$(ps -o stat= -p "$1" 2>/dev/null)" || return 1
  [[ "$state" != Z* ]]
}
front_fail() {
  echo "front door: $1" >&2
  tail -n 60 "$front_log" >&2
  exit 1
}

# The remembered login as the login frame writes it: a Fernet key in key.key and the record
# encrypted with it in credentials.enc.
/usr/bin/python3 - "$front_home/.my_application_data" <<'PY'
import json, os, sys
from cryptography.fernet import Fernet
folder = sys.argv[1]
os.makedirs(folder, mode=0o700)
key = Fernet.generate_key()
with open(os.path.join(folder, "key.key"), "wb") as f:
    f.write(key)
record = {"username": "teacher", "password": "sorvik-dev", "remember": True, "auto_login": True}
with open(os.path.join(folder, "credentials.enc"), "wb") as f:
    f.write(Fernet(key).encrypt(json.dumps(record).encode()))
PY

# The release build inside keeps the compiler cache of the real home.
if command -v ccache >/dev/null 2>&1; then
  CCACHE_DIR="$(ccache -k cache_dir)"
  export CCACHE_DIR
fi
# A session of its own, so that a run that hangs can be ended as a whole.
HOME="$front_home" QT_QPA_PLATFORM=offscreen setsid bash "$root/scripts/run.sh" >"$front_log" 2>&1 &
front_run=$!

# The release build comes first; the login follows within moments of the program's start.
deadline=$((SECONDS + 1800))
until grep -q 'devserver: POST /log_login 200' "$front_log"; do
  if ! running "$front_run"; then
    status=0
    wait "$front_run" || status=$?
    front_run=""
    front_fail "scripts/run.sh ended (status $status) before the program logged in"
  fi
  [ "$SECONDS" -lt "$deadline" ] || front_fail "no login in the development server's record"
  sleep 0.2
done
grep -q 'devserver: POST /wp-json/jwt-auth/v1/token 200' "$front_log" ||
  front_fail "the login was logged without a token request"

# The program and the server are the script's children. Closing the program ends the script,
# and the script ends the server.
children="$(ps -o pid= -o args= --ppid "$front_run")"
program="$(awk '$2 ~ /\/bin\/sorvik$/ {print $1}' <<<"$children")"
server="$(awk '$2 ~ /\/bin\/sorvik-devserver$/ {print $1}' <<<"$children")"
[ -n "$program" ] && [ -n "$server" ] || front_fail "the program or the server is not running: $children"
kill -TERM "$program"
status=0
wait "$front_run" || status=$?
front_run=""
deadline=$((SECONDS + 60))
while running "$server"; do
  if [ "$SECONDS" -ge "$deadline" ]; then
    kill -TERM "$server" 2>/dev/null || true
    front_fail "the development server outlived scripts/run.sh"
  fi
  sleep 0.1
done
echo "front door: scripts/run.sh logged in by itself, and ended with the program (status $status)"
)
front_out="$(mktemp)"
front_door >"$front_out" 2>&1 &
front_pid=$!
fuzz_status=0
bash "$root/scripts/fuzz.sh" || fuzz_status=$?
front_status=0
wait "$front_pid" || front_status=$?
echo "== the front door"
cat "$front_out"
rm -f "$front_out"
took "the fuzz targets and beside them the front door"
echo "== times: $(IFS=';'; echo "${times[*]}" | sed 's/;/; /g')"
[ "$fuzz_status" -eq 0 ] && [ "$front_status" -eq 0 ]
