#!/usr/bin/env bash
# Windowed soak: quick matches in the real game window under Xvfb for SECONDS (default 1800), driven by
# random taps, drags and key presses through xdotool. Uses the ASan + UBSan build when it is there
# (scripts/soak-sanitized.sh builds it), else the release build. A game that ends by itself (a crash, a
# sanitizer stop) is counted, its log kept, and a new one started. Too slow for CI; run by hand.
# Usage: scripts/soak-windowed.sh [SECONDS] [DERBY]          Logs: build/soak-windowed/
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-1800}
derby=${2:-}
if [ -z "$derby" ]; then
  derby=build/release/derby
  [ -x build/asan/derby ] && derby=build/asan/derby
fi
out=build/soak-windowed
rm -rf "$out"
mkdir -p "$out"
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
# What system libraries hold until exit is theirs to free, not a leak of the game's (see the file).
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-system-libraries.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=0
export ALSOFT_DRIVERS=null

display=":$(((RANDOM % 400) + 500))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 1 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

games=0 ended_early=0 actions=0 rounds=0
start_game() {
  games=$((games + 1))
  "$derby" --quick-match --data-dir "$out/data" >"$out/game-$games.json" 2>"$out/game-$games.err" &
  game_pid=$!
  wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Derby$' | head -n 1 || true)
}
start_game
keys=(Up Down Left Right Up Up r space Return Escape)
end=$((SECONDS + seconds))
while [ $SECONDS -lt $end ]; do
  if ! kill -0 "$game_pid" 2>/dev/null; then
    status=0
    wait "$game_pid" || status=$?
    echo "game $games ended by itself with status $status" | tee -a "$out/events.log"
    ended_early=$((ended_early + 1))
    start_game
    continue
  fi
  [ -n "$wid" ] || { sleep 1; continue; }
  x=$((RANDOM % 540)) y=$((RANDOM % 960))
  case $((RANDOM % 4)) in
    0) xdotool mousemove --window "$wid" "$x" "$y" click 1 2>/dev/null || true ;;
    1) xdotool mousemove --window "$wid" "$x" "$y" mousedown 1 sleep 0.2 \
         mousemove --window "$wid" $((RANDOM % 540)) $((RANDOM % 960)) sleep 0.3 mouseup 1 2>/dev/null || true ;;
    *) xdotool mousemove --window "$wid" "$x" "$y" \
         key --delay 150 "${keys[RANDOM % ${#keys[@]}]}" 2>/dev/null || true ;;
  esac
  actions=$((actions + 1))
  sleep 0.$((RANDOM % 5))
done
kill -TERM "$game_pid"
status=0
wait "$game_pid" || status=$?
game_pid=""
[ "$status" -eq 0 ] || { echo "the last game ended with status $status on SIGTERM" | tee -a "$out/events.log"; ended_early=$((ended_early + 1)); }
for f in "$out"/game-*.json; do
  n=$(sed -n 's/.*"rounds":\([0-9]*\).*/\1/p' "$f")
  rounds=$((rounds + ${n:-0}))
done
reports=$(cat "$out"/game-*.err | grep -cE 'runtime error:|ERROR: AddressSanitizer' || true)
leaks=$(cat "$out"/game-*.err | grep -c 'ERROR: LeakSanitizer' || true)
echo "soak-windowed: $seconds s with $derby; $actions random inputs; $rounds quick matches started in $games" \
     "game(s); games that ended by themselves or badly: $ended_early; sanitizer error reports: $reports; leak reports at exit: $leaks"
[ "$ended_early" -eq 0 ] && [ "$reports" -eq 0 ] && [ "$leaks" -eq 0 ]
