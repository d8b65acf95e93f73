#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) in build/fuzz and runs each one for SECONDS
# (default 60) from its committed seed corpus. Any crash, sanitizer report or broken property fails the
# run; the input that caused it is left in build/fuzz/findings/. Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=$(nproc)
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDERBY_FUZZ=ON >/dev/null
cmake --build build/fuzz --target derby_fuzz_targets -j "$jobs"

# The save fuzzer fsyncs every save: on a memory file system that costs nothing.
scratch_root=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch_root=/dev/shm
work=$(mktemp -d "$scratch_root/derby-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p build/fuzz/findings
status=0
for target in prefs content replay; do
  # The replay reader is small: half a minute finds what a minute would.
  target_seconds=$seconds
  [ "$target" = replay ] && [ "$seconds" -gt 30 ] && target_seconds=30
  # A scratch copy of the corpus: the committed seeds stay small and unchanged.
  mkdir -p "$work/$target"
  cp tests/fuzz/corpus/"$target"/* "$work/$target/"
  echo "fuzz_$target: ${target_seconds} s"
  if ! TMPDIR="$work" build/fuzz/fuzz/fuzz_"$target" -max_total_time="$target_seconds" -print_final_stats=1 \
      -artifact_prefix=build/fuzz/findings/"$target"- "$work/$target" >"$work/$target.log" 2>&1; then
    echo "fuzz_$target found a fault:"
    tail -n 40 "$work/$target.log"
    status=1
  else
    grep -E '^stat::number_of_executed_units' "$work/$target.log" || true
  fi
done
exit $status
