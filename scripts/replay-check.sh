#!/usr/bin/env bash
# Determinism on real rounds: 20 autopilot rounds (seeds 1..20, each the first round of its run) and the
# 6 rounds of one longer run are recorded by the release build, then every recording is played back
# headless by the release build and by the dev (debug) build: every per-second hash must agree and each playback's result line must be
# the recorded run's own line plus "replay_ok": true. The round played in the window by the real mouse
# (tests/e2e/play_round_under_xvfb.sh, run by CTest) checks its own recording with the release build;
# with REPLAY_KEEP_DIR it leaves that recording here, and this script checks it with the dev build too.
# Usage: scripts/replay-check.sh [ROUNDS]   (builds the dev preset's derby executable only)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-20}
jobs=${JOBS:-$(nproc)}
release=build/release/derby
dev=build/dev/derby
[ -x "$release" ] || { echo "FAIL: build the release preset first"; exit 1; }
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs" --target derby >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
SECONDS=0
status=0

# Compares a playback's line with the recorded run's (the playback adds "replay_ok": true).
same_line() {
  python3 - "$1" "$2" <<'PY'
import json, sys
recorded = json.loads(open(sys.argv[1]).read())
played = json.loads(open(sys.argv[2]).read())
ok = played.pop("replay_ok", None) is True and played == recorded
if not ok:
    print("  recorded:", json.dumps(recorded))
    print("  played:  ", json.dumps(played))
sys.exit(0 if ok else 1)
PY
}

for seed in $(seq 1 "$rounds"); do
  data="$work/run-$seed"
  "$release" --headless --matches 1 --seed "$seed" --data-dir "$data" >"$work/line-$seed" 2>"$work/err-$seed" ||
    { echo "FAIL: seed $seed: the recorded run failed"; tail -5 "$work/err-$seed"; status=1; continue; }
  files=("$data"/replays/round-*.replay)
  [ ${#files[@]} -eq 1 ] && [ -f "${files[0]}" ] || { echo "FAIL: seed $seed left no recording"; status=1; continue; }
  for build in release dev; do
    binary=$release
    [ "$build" = dev ] && binary=$dev
    if ! "$binary" --headless --replay "${files[0]}" >"$work/played-$seed-$build" 2>"$work/perr-$seed-$build"; then
      echo "FAIL: seed $seed, $build build: $(grep '^derby:' "$work/perr-$seed-$build" | head -2)"
      status=1
    elif ! same_line "$work/line-$seed" "$work/played-$seed-$build"; then
      echo "FAIL: seed $seed, $build build: the played result is not the recorded one"
      status=1
    fi
  done
done
echo "replays: $rounds autopilot rounds recorded, each verified by the release and the dev build"

# Rounds late in a long run: every round of one run of several is a round of its own.
data="$work/long-run"
"$release" --headless --matches 6 --seed 21 --data-dir "$data" >"$work/long-lines" 2>"$work/long-err" ||
  { echo "FAIL: the long run failed"; tail -5 "$work/long-err"; status=1; }
round=0
for file in "$data"/replays/round-*.replay; do
  round=$((round + 1))
  sed -n "${round}p" "$work/long-lines" >"$work/long-line-$round"
  for build in release dev; do
    binary=$release
    [ "$build" = dev ] && binary=$dev
    if ! "$binary" --headless --replay "$file" >"$work/long-played" 2>"$work/long-perr"; then
      echo "FAIL: round $round of a long run, $build build: $(grep '^derby:' "$work/long-perr" | head -2)"
      status=1
    elif ! same_line "$work/long-line-$round" "$work/long-played"; then
      echo "FAIL: round $round of a long run, $build build: the played result is not the recorded one"
      status=1
    fi
  done
done
[ "$round" -eq 6 ] || { echo "FAIL: the long run left $round recordings, not 6"; status=1; }
echo "replays: the 6 rounds of one run verified by the release and the dev build"

if [ -n "${REPLAY_KEEP_DIR:-}" ] && compgen -G "$REPLAY_KEEP_DIR/*.replay" >/dev/null; then
  for file in "$REPLAY_KEEP_DIR"/*.replay; do
    if "$dev" --headless --replay "$file" >"$work/window.line" 2>"$work/window.err"; then
      echo "replays: the window's round $(basename "$file") verified by the dev build"
    else
      echo "FAIL: the window's round $(basename "$file"), dev build: $(grep '^derby:' "$work/window.err" | head -2)"
      status=1
    fi
  done
fi
[ $status -eq 0 ] && echo "PASS in ${SECONDS}s"
exit $status
