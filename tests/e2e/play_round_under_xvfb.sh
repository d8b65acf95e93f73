#!/usr/bin/env bash
# End to end: one whole round in the real game window under Xvfb, played with nothing but the X mouse
# (xdotool): the title screen's launch button, the garage's play button, a drag on the stick that drives
# the car over the arena's rim, the results screen's collect button back to the title screen; then the
# game is quit with SIGTERM (it saves on the way out) and its save must hold what a finished round
# leaves: coins and experience earned, the level still sensible.
#
# Where to click comes from click_points_540x960.txt (checked against the real layout by
# tests/screens/click_points_test.cpp); which screen is up comes from the game's own
# "[StateManager] State : <id>" lines on stderr.
set -euo pipefail
derby=${1:?usage: play_round_under_xvfb.sh path/to/derby}
points="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/click_points_540x960.txt"
release_input() { xdotool mouseup 1; }
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/xvfb_session.sh"
SECONDS=0

fail() {
  echo "FAIL: $*"
  echo "--- game's last lines on stderr:"
  tail -n 25 "$work/game.err" 2>/dev/null || true
  exit 1
}

# The state the game entered last (the screen that is up).
state() { sed -n 's/^\[info\] \[StateManager\] State : //p' "$work/game.err" | tail -n 1; }

# Waits (polling) up to $2 seconds for the game to be in state $1.
wait_state() {
  local want=$1 limit=$2 start=$SECONDS
  while [ "$(state)" != "$want" ]; do
    kill -0 "$game_pid" 2>/dev/null || fail "the game exited while waiting for \"$want\""
    [ $((SECONDS - start)) -lt "$limit" ] || fail "no \"$want\" screen after ${limit}s (state \"$(state)\")"
    sleep 0.1
  done
}

# Reads step $1's row of the click table into p_kind p_before p_x p_y p_target p_after.
point() {
  local row
  row=$(awk -v step="$1" '$1 == step { print $2, $3, $4, $5, $6, $7 }' "$points")
  [ -n "$row" ] || fail "no step '$1' in $points"
  read -r p_kind p_before p_x p_y p_target p_after <<<"$row"
  [ "$p_kind" = "$2" ] || fail "step '$1' of $points is a '$p_kind', this script makes it a '$2'"
}

# Clicks step $1's button once its screen is up, until the game reaches the step's next state. Screens
# fade and pop in on real time, so a click can come too early and do nothing: it is repeated, but only
# after a pause longer than any button's own delay (the results' collect leaves 2 s after its click), and
# only while the screen is still the one the click was meant for.
click() {
  local step=$1 tries=0
  point "$step" click
  local before=$p_before x=$p_x y=$p_y target=$p_target after=$p_after
  wait_state "$before" 40
  sleep 1.5  # a screen takes about 1 s to fade and pop in
  while :; do
    [ "$(state)" = "$before" ] || fail "$step: left \"$before\" for \"$(state)\" before its click"
    xdotool mousemove --window "$wid" "$x" "$y" mousedown 1
    sleep 0.05
    xdotool mouseup 1
    local start=$SECONDS
    while [ "$(state)" != "$after" ] && [ $((SECONDS - start)) -lt 5 ]; do sleep 0.1; done
    [ "$(state)" = "$after" ] && break
    tries=$((tries + 1))
    [ "$tries" -lt 6 ] || fail "$step: $tries clicks on $target at ($x, $y) did not lead to \"$after\""
  done
  echo "$step: $target at ($x, $y) -> $after (clicks: $((tries + 1)), at ${SECONDS}s)"
}

# The save's integer value of a key, empty when absent.
saved_int() {
  tr -d ' \n' <"$work/data/prefs.json" | sed -n "s/.*\"$1\":{\"int\":\(-\{0,1\}[0-9]*\)}.*/\1/p"
}

"$derby" --data-dir "$work/data" >"$work/game.out" 2>"$work/game.err" &
game_pid=$!
wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Derby$' | head -n 1) || true
[ -n "$wid" ] || fail "no game window"
read -r width height <<<"$(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')"
[ "$width" = 540 ] && [ "$height" = 960 ] || fail "the window is ${width}x${height}, the click table is for 540x960"

click launch
click play

# The stick: pressed on its centre from the countdown on, dragged to its full deflection towards the
# arena's opening over the cliff and held there until the car has gone over and the round is decided.
point stick press
sx=$p_x sy=$p_y
wait_state "$p_before" 10
point drive drag
dx=$p_x dy=$p_y decided=$p_after
xdotool mousemove --window "$wid" "$sx" "$sy" mousedown 1
for step in 1 2 3 4 5 6; do
  xdotool mousemove --window "$wid" $((sx + (dx - sx) * step / 6)) $((sy + (dy - sy) * step / 6))
  sleep 0.05
done
wait_state "$decided" 75
xdotool mouseup 1
echo "drive: the stick held towards ($dx, $dy) -> $decided (at ${SECONDS}s)"

click collect

kill -TERM "$game_pid"
status=0
wait "$game_pid" || status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "the game exited with status $status on SIGTERM"
[ -f "$work/data/prefs.json" ] || fail "no save file in the data directory"

coins=$(saved_int Currencycoin)
experience=$(saved_int Currencyexp)
level=$(saved_int Level)
echo "save: coins ${coins:-none}, experience ${experience:-none}, level ${level:-none}"
# A fresh save starts with 0 coins, 0 experience, level 1. Every finishing position pays coins and
# experience; only a first place fills level 1's bar, which moves to level 2 and empties the bar again.
[ -n "$coins" ] && [ "$coins" -gt 0 ] || fail "the round's coins were not saved (coins: ${coins:-none})"
case "${level:-none}" in
  1) [ -n "$experience" ] && [ "$experience" -gt 0 ] ||
       fail "level 1 after the round but its experience was not saved (experience: ${experience:-none})" ;;
  2) [ "${experience:-0}" -eq 0 ] || fail "level 2 reached but the bar was not emptied (experience: $experience)" ;;
  *) fail "one round from a fresh save left level ${level}" ;;
esac
# The round was recorded: played back headless it must give every per-second hash and the same result.
replays=("$work"/data/replays/round-*.replay)
[ ${#replays[@]} -eq 1 ] && [ -f "${replays[0]}" ] || fail "the round left no recording in the data folder"
"$derby" --headless --replay "${replays[0]}" >"$work/replay.out" 2>"$work/replay.err" ||
  fail "the recording does not play back: $(grep '^derby:' "$work/replay.err" | head -2)"
grep -q '"replay_ok":true' "$work/replay.out" || fail "the playback did not report replay_ok"
echo "replay: $(basename "${replays[0]}") verified headless"
# For scripts/replay-check.sh, which checks it with the dev build as well.
if [ -n "${REPLAY_KEEP_DIR:-}" ]; then mkdir -p "$REPLAY_KEEP_DIR" && cp "${replays[0]}" "$REPLAY_KEEP_DIR/window-round.replay"; fi
echo "PASS in ${SECONDS}s"
