#!/usr/bin/env bash
# The plan of a small simulation played as three shards by GNU parallel (two at a time), merged, gives
# byte for byte the files one run writes.
# Usage: shards_with_parallel.sh DERBY
set -euo pipefail
derby=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v parallel >/dev/null || { echo "shards_with_parallel: GNU parallel is not installed" >&2; exit 1; }
plan=(--simulate --careers 3 --rounds 2 --policy none,save-for-next-car --seed 11 --jobs 1)
mkdir "$work/shards"
parallel --will-cite -j 2 --halt now,fail=1 "$derby" "${plan[@]}" --shard {}/3 --out "$work/shards/{}" ::: 1 2 3
"$derby" --simulate-merge "$work/shards"
"$derby" "${plan[@]}" --out "$work/one"
for file in plan.json rounds.jsonl careers.jsonl car_sheet.jsonl report.html; do
  cmp "$work/one/$file" "$work/shards/$file"
done
echo "shards_with_parallel: $(wc -l < "$work/one/rounds.jsonl") rounds, merged shards equal the single run"
