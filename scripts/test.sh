#!/usr/bin/env bash
# Installs what is missing, builds the release preset and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
# The window's round (tests/e2e) leaves its recording here for the dev build's check below.
export REPLAY_KEEP_DIR="$PWD/build/replay-window"
ctest --preset release -j "$jobs"
bash scripts/replay-check.sh
bash scripts/web-test.sh
bash scripts/fuzz.sh 60
