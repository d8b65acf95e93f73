#!/usr/bin/env bash
# Plays headless rounds over every level and reports how they end: how many the game decided by itself
# (a round the runner gives up at its own 300 s limit is undecided), the longest and the median match
# time, how the rounds ended, and the crates taken per round (by any car and by the player). Each round
# is its own process from a fresh save, so it plays exactly the level it names, with the default car.
#
#   scripts/round_check.sh [path/to/derby] [rounds per level] [parallel processes] [first seed]
#
# Defaults: build/release/derby, 20 rounds per level (320 over the 16 levels), 6 processes, seed 1.
# The round lines are kept in $ROUND_CHECK_OUT (a JSON-lines file) when that is set.
# Exits 1 when a round is undecided, lasts over 150 s of match time, or the median is outside 30..90 s.
set -euo pipefail
cd "$(dirname "$0")/.."
derby=$(realpath "${1:-build/release/derby}")
per_level=${2:-20}
jobs=${3:-6}
first_seed=${4:-1}
levels=$(jq '.levels | length' content/data/levels.json)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export DERBY="$derby" WORK="$work"
play_one() {  # level seed
  local dir="$WORK/round_$1_$2"
  mkdir -p "$dir"
  if ! "$DERBY" --headless --matches 1 --level "$1" --seed "$2" --data-dir "$dir/data" \
      >"$dir/round.json" 2>"$dir/err.log"; then
    echo "derby failed on level $1 seed $2:" >&2
    tail -n 5 "$dir/err.log" >&2
  fi
}
export -f play_one

for level in $(seq 1 "$levels"); do
  for k in $(seq 0 $((per_level - 1))); do
    echo "$level $((first_seed + k))"
  done
done | xargs -P "$jobs" -L 1 bash -c 'play_one "$@"' _

cat "$work"/round_*/round.json >"$work/rounds.jsonl"
[ -n "${ROUND_CHECK_OUT:-}" ] && cp "$work/rounds.jsonl" "$ROUND_CHECK_OUT"

expected=$((levels * per_level))
jq -rs --argjson expected "$expected" '
  def median: sort | if length == 0 then 0 elif length % 2 == 1 then .[length / 2 | floor]
    else (.[length / 2 - 1] + .[length / 2]) / 2 end;
  def r1: . * 10 | round / 10;
  . as $all
  | [$all[] | select(.decided == true)] as $decided
  | [$all[].match_time] as $times
  | "rounds: \($all | length) of \($expected), decided by the game: \($decided | length)",
    "match time: median \($times | median | r1) s, max \($times | max | r1) s, min \($times | min | r1) s",
    "over 150 s: \([$times[] | select(. > 150)] | length)",
    "player won: \([$all[] | select(.position == 1)] | length), player out first: \([$all[] | select(.position == .cars)] | length)",
    "crates per round: all cars \([$all[].bonuses_taken | to_entries[].value] | add // 0 | . / ($all | length) | . * 100 | round / 100), player \([$all[].player_bonuses | to_entries[].value] | add // 0 | . / ($all | length) | . * 100 | round / 100)",
    "crate kinds taken: \([$all[].bonuses_taken | to_entries[]] | group_by(.key) | map({(.[0].key): (map(.value) | add)}) | add // {} | tojson)",
    "per level (level: median / max s, decided, player won):",
    ($all | group_by(.level)[] | "  \(.[0].level) \(.[0].arena): \([.[].match_time] | median | r1) / \([.[].match_time] | max | r1), \([.[] | select(.decided)] | length)/\(length), \([.[] | select(.position == 1)] | length)")
' "$work/rounds.jsonl"

jq -es --argjson expected "$expected" '
  def median: sort | if length % 2 == 1 then .[length / 2 | floor] else (.[length / 2 - 1] + .[length / 2]) / 2 end;
  ([.[].match_time] | median) as $m
  | length == $expected and all(.[]; .decided == true and .match_time <= 150) and $m >= 30 and $m <= 90' "$work/rounds.jsonl" >/dev/null || {
  echo "FAIL: not every round was decided within 150 s with a median of 30..90 s"; exit 1; }
echo "OK"
