#!/usr/bin/env bash
# End to end: the arrow keys in the real game window under Xvfb, pressed with real X key events (xdotool).
# Round 1, keys in the car's own frame (the default): Up, then Up+Left held (the car keeps circling to
# its left, well past any fixed screen direction), then Down held (it brakes and backs up).
# Round 2, keys in screen axes (the settings' other choice, saved in the data folder beforehand): Up+Left
# held turns the car toward the screen's upper left and it settles there.
# The game prints, when it quits, how far the player's car went, how far of that backing up, and how much
# it turned (degrees, + clockwise seen from above).
set -euo pipefail
derby=${1:?usage: drive_keys_under_xvfb.sh path/to/derby}
release_input() { xdotool keyup Up Down Left Right; }
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/xvfb_session.sh"

# Plays one quick match with the given key steps on data folder $2; prints the game's summary line.
play() {
  local name=$1 data=$2; shift 2
  "$derby" --quick-match --data-dir "$data" >"$work/$name.json" 2>"$work/$name.err" &
  game_pid=$!
  local wid
  wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Derby$' | head -n 1)
  [ -n "$wid" ] || { echo "no game window"; cat "$work/$name.err"; exit 1; }
  # The pointer rests inside the window, off the stick, so key presses go there (focus follows it).
  xdotool mousemove --window "$wid" 100 100
  sleep 10  # the countdown: cars start 7 s of game time after the match opens
  "$@"
  kill -TERM "$game_pid"
  wait "$game_pid" || true
  game_pid=""
  cat "$work/$name.json"
}

field() { sed -n "s/.*\"$1\":\([0-9.eE+-]*\).*/\1/p"; }

car_frame() {
  xdotool keydown Up; sleep 1.5
  xdotool keydown Left; sleep 3; xdotool keyup Left keyup Up
  xdotool keydown Down; sleep 3; xdotool keyup Down
}
screen_axes() {
  xdotool keydown Up keydown Left; sleep 3; xdotool keyup Left keyup Up
}

status=0
check() {  # check <name> <awk condition on d, r, t> <what it means>
  if ! awk -v d="$d" -v r="$r" -v t="$t" "BEGIN { exit !($2) }"; then
    echo "FAIL: $1: $3 (distance $d, backing up $r, turned $t)"; status=1
  fi
}

# Computer cars hunt the player from the start: now and then one rams it mid-manoeuvre and spins it
# round. So a round whose car does not do what its keys asked is played again, up to three rounds; keys
# read in the wrong frame fail every one of them. Sets d, r and t from the last round played.
# Usage: play_until <name> <data folder> <key steps> <awk condition on d, r, t>
play_until() {
  local name=$1 data=$2 steps=$3 wanted=$4 attempt summary
  for attempt in 1 2 3; do
    summary=$(play "$name" "$data" "$steps")
    d=$(echo "$summary" | field player_distance); r=$(echo "$summary" | field player_reverse_distance)
    t=$(echo "$summary" | field player_turn)
    echo "$name, round $attempt: distance ${d:-?}, backing up ${r:-?}, turned ${t:-?} degrees"
    d=${d:-0}; r=${r:-0}; t=${t:-0}
    awk -v d="$d" -v r="$r" -v t="$t" "BEGIN { exit !($wanted) }" && return 0
  done
  return 0  # the checks below say what went wrong
}

play_until car_frame "$work/data-car" car_frame "d > 15 && t < -180 && r > 3"
check "car frame" "d > 15" "the car did not drive"
check "car frame" "t < -180" "Up+Left did not keep the car turning left"
check "car frame" "r > 3" "Down did not back the car up"

# The settings' choice as the switch saves it: keys in screen axes.
mkdir -p "$work/data-screen"
printf '{"format": "derby-prefs", "version": 1, "values": {"CarRelativeKeys": {"int": 0}, "v": {"string": "1.0"}}}\n' \
  >"$work/data-screen/prefs.json"
play_until screen_axes "$work/data-screen" screen_axes "d > 15 && t > -150 && t < 150"
check "screen axes" "d > 15" "the car did not drive"
check "screen axes" "t > -150 && t < 150" "the car did not settle on the screen direction"
exit $status
