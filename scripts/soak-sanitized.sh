#!/usr/bin/env bash
# Soak under AddressSanitizer + UndefinedBehaviorSanitizer: ROUNDS headless rounds (default 320) spread
# evenly over every level of content/data/levels.json, each round its own process at its own level and
# seed, PARALLEL at a time (default 4). Too slow for CI; run by hand. Prints the rounds played, the
# undecided ones (the runner's time limit), and every sanitizer report; exits 1 when there is any report
# or a process that did not end cleanly.
# Usage: scripts/soak-sanitized.sh [ROUNDS] [PARALLEL]     Logs: build/asan/soak/
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-320}
parallel=${2:-4}
levels=$(jq '.levels | length' content/data/levels.json)
cmake --preset asan >/dev/null
cmake --build --preset asan --target derby -j "$(nproc)" >/dev/null
out=build/asan/soak
rm -rf "$out"
mkdir -p "$out"
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=0

# One round: level, round number within the level.
play_round() {
  local level=$1 round=$2 name="level-$1-round-$2"
  local data="$out/data/$name"
  mkdir -p "$data"
  local status=0
  build/asan/derby --headless --matches 1 --level "$level" --seed $((level * 1000 + round)) \
    --data-dir "$data" >"$out/$name.jsonl" 2>"$out/$name.err" || status=$?
  echo "$status" >"$out/$name.status"
}
export -f play_round
export out

for ((i = 0; i < rounds; i++)); do
  echo "$((i % levels + 1)) $((i / levels + 1))"
done | xargs -P "$parallel" -n 2 bash -c 'play_round "$0" "$1"'

played=$(cat "$out"/*.jsonl | grep -c '^{' || true)
undecided=$(cat "$out"/*.jsonl | grep -c '"decided":false' || true)
reports=$(cat "$out"/*.err | grep -cE 'runtime error:|ERROR: AddressSanitizer' || true)
leaks=$(cat "$out"/*.err | grep -c 'ERROR: LeakSanitizer' || true)
failed=$(grep -Lx 0 "$out"/*.status | wc -l)
echo "soak-sanitized: $played of $rounds rounds played over $levels levels; undecided: $undecided;" \
     "sanitizer error reports: $reports; leak reports at exit: $leaks; processes not ending with 0: $failed"
if [ "$undecided" -gt 0 ]; then
  echo "undecided rounds by arena:"
  cat "$out"/*.jsonl | jq -r 'select(.decided == false) | .arena' | sort | uniq -c
fi
[ "$reports" -eq 0 ] && [ "$leaks" -eq 0 ] && [ "$failed" -eq 0 ]
