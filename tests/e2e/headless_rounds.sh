#!/usr/bin/env bash
# End to end: twenty headless rounds from a fresh save, played through the real screens by the autopilot.
# Checks properties of the rounds' JSON lines, not exact outcomes (tuning and simulation changes move
# them): every round is decided by the game within 150 s of match time, the player does not always
# finish in the same place, every bonus kind of the level list is taken at least once by some car, and
# the player kills a car in some round.
set -euo pipefail
derby=${1:?usage: headless_rounds.sh path/to/derby path/to/levels.json}
levels=${2:?usage: headless_rounds.sh path/to/derby path/to/levels.json}
rounds=20
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$derby" --headless --matches "$rounds" --seed 1 --data-dir "$work/data" >"$work/rounds.jsonl" 2>"$work/err.log" || {
  echo "FAIL: derby exited with $?"; tail -n 20 "$work/err.log"; exit 1; }

status=0
fail() { echo "FAIL: $*"; status=1; }

lines=$(jq -s 'length' "$work/rounds.jsonl")
[ "$lines" -eq "$rounds" ] || fail "$lines report lines for $rounds rounds"

undecided=$(jq -s '[.[] | select(.decided != true)] | length' "$work/rounds.jsonl")
[ "$undecided" -eq 0 ] || fail "$undecided rounds undecided"

too_long=$(jq -s '[.[] | select(.match_time > 150)] | length' "$work/rounds.jsonl")
[ "$too_long" -eq 0 ] || fail "$too_long rounds over 150 s of match time"

positions=$(jq -s '[.[].position] | unique | length' "$work/rounds.jsonl")
[ "$positions" -gt 1 ] || fail "the player finished every round in the same position"

kills=$(jq -s '[.[].kills] | max' "$work/rounds.jsonl")
[ "$kills" -ge 1 ] || fail "the player killed no car in any round"

# Every kind some level lists must have been taken in some round.
missing=$(jq -rn --slurpfile rounds "$work/rounds.jsonl" --slurpfile levels "$levels" '
  ([$levels[0].levels[].Bonusses[]] | unique) - ([$rounds[].bonuses_taken | keys[]] | unique) | join(" ")')
[ -z "$missing" ] || fail "bonus kinds never taken: $missing"

echo "bonuses taken over $rounds rounds: $(jq -sc 'map(.bonuses_taken | to_entries) | flatten
  | group_by(.key) | map({(.[0].key): (map(.value) | add)}) | add' "$work/rounds.jsonl")"
echo "positions seen: $positions, most kills in a round: $kills"
[ "$status" -eq 0 ] || cat "$work/rounds.jsonl"
exit $status
