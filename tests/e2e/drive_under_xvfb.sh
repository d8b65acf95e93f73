#!/usr/bin/env bash
# End to end: the real game window under Xvfb, driven only by real X input from xdotool.
# Round 1 holds the Up arrow; round 2 presses the mouse on the stick and drags it. Each round must move
# the player's car (the game prints the distance its car covered when it quits).
set -euo pipefail
derby=${1:?usage: drive_under_xvfb.sh path/to/derby}
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/xvfb_session.sh"

# Plays one quick match with the given input steps; prints the distance the player's car covered.
play() {
  local name=$1; shift
  "$derby" --quick-match --data-dir "$work/data-$name" >"$work/$name.json" 2>"$work/$name.err" &
  game_pid=$!
  local wid
  wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Derby$' | head -n 1)
  [ -n "$wid" ] || { echo "no game window"; cat "$work/$name.err"; exit 1; }
  # The pointer rests inside the window so key presses go there (no window manager: focus follows it).
  xdotool mousemove --window "$wid" 100 100
  sleep 10  # the countdown: cars start 7 s of game time after the match opens
  "$@" "$wid"
  kill -TERM "$game_pid"
  wait "$game_pid" || true
  game_pid=""
  sed -n 's/.*"player_distance":\([0-9.eE+-]*\).*/\1/p' "$work/$name.json"
}

keys() { xdotool keydown Up; sleep 4; xdotool keyup Up; }
# The stick's base sits at the bottom centre (x 50 %, 18 % up from the bottom of the 540x960 window).
drag() {
  xdotool mousemove --window "$1" 270 787 mousedown 1
  for step in 1 2 3 4 5 6; do xdotool mousemove --window "$1" $((270 + step * 2)) $((787 - step * 5)); sleep 0.05; done
  sleep 4
  xdotool mouseup 1
}
keys_round() { keys; }
drag_round() { drag "$1"; }

status=0
for round in keys_round drag_round; do
  distance=$(play "$round" "$round")
  echo "$round: player car covered ${distance:-nothing} units"
  if ! awk -v d="${distance:-0}" 'BEGIN { exit !(d > 15) }'; then
    echo "FAIL: $round did not drive the car"; status=1
    cat "$work/$round.err" | tail -n 20
  fi
done
exit $status
