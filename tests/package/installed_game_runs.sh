#!/usr/bin/env bash
# The unpacked package's derby, run from an empty folder far from any source tree, plays a headless match
# with the content it finds under its own prefix; with that content broken it fails with exit status 1
# naming the folder and the missing file. Where the test runs as root with DERBY_TEST_APT_INSTALL=1, the
# package is also installed and removed for real with apt-get.
set -euo pipefail
work=${1:?usage: installed_game_runs.sh WORK_DIR (from build_and_unpack.sh)}
root="$work/root"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/empty"
cd "$scratch/empty"
unset DERBY_CONTENT_DIR

status=0
fail() { echo "FAIL: $*"; status=1; }

# Plays one match with the derby at `$1`, its save in `$2`; checks the one JSON line.
play_one_match() {
  local derby=$1 data=$2 out err code=0
  out="$scratch/out.jsonl"
  err="$scratch/err.log"
  "$derby" --headless --matches 1 --seed 7 --data-dir "$data" >"$out" 2>"$err" || code=$?
  if [ $code -ne 0 ]; then fail "$derby exited with $code"; tail -n 20 "$err"; return; fi
  [ "$(wc -l <"$out")" -eq 1 ] || fail "$(wc -l <"$out") lines for one match"
  jq -e '.level >= 1 and .cars > 1 and .position >= 1 and .decided == true and .seed == 7' "$out" >/dev/null ||
    fail "unexpected match line: $(cat "$out")"
  [ -f "$data/prefs.json" ] || fail "no save written in $data"
}

"$root/usr/bin/derby" --version | grep -qx "derby [0-9.]*" || fail "--version: $("$root/usr/bin/derby" --version)"
play_one_match "$root/usr/bin/derby" "$scratch/data"

# The content it used is the package's: take a required file away from the unpacked copy only.
mv "$root/usr/share/derby/resources/StateIds.json" "$scratch/StateIds.json"
code=0
"$root/usr/bin/derby" --headless --matches 1 --data-dir "$scratch/data2" >"$scratch/out2" 2>"$scratch/err2" || code=$?
mv "$scratch/StateIds.json" "$root/usr/share/derby/resources/StateIds.json"
[ $code -eq 1 ] || fail "with the package's StateIds.json gone derby exited with $code, not 1"
grep -q "$root/usr/share/derby" "$scratch/err2" || fail "the error does not name the folder: $(cat "$scratch/err2")"
grep -q "resources/StateIds.json" "$scratch/err2" || fail "the error does not name the file: $(cat "$scratch/err2")"
[ ! -s "$scratch/out2" ] || fail "a failed start printed a result: $(cat "$scratch/out2")"

if [ "${DERBY_TEST_APT_INSTALL:-0}" = 1 ] && [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -qq "$(readlink -f "$work/derby.deb")" >"$scratch/apt.log" 2>&1 || {
    fail "apt-get install failed"; tail -n 20 "$scratch/apt.log"; }
  play_one_match /usr/bin/derby "$scratch/data3"
  apt-get remove -y -qq derby >>"$scratch/apt.log" 2>&1 || fail "apt-get remove failed"
  for f in /usr/bin/derby /usr/share/derby /usr/share/applications/net.derbygame.Derby.desktop; do
    [ ! -e "$f" ] || fail "$f is left after apt-get remove"
  done
  echo "installed with apt-get, played a match, removed"
fi
[ $status -eq 0 ] && echo "installed derby played a match from $(pwd)"
exit $status
