#!/usr/bin/env bash
# The web build's speed figures beside the native game (bench/web_bench.mjs): builds both, then runs the
# paired measurements. Usage: bash bench/web_bench.sh [pairs]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/web-deps.sh
bash scripts/web-build.sh >/dev/null
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target derby derby_bench >/dev/null
(cd tests/web && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
node bench/web_bench.mjs "${1:-3}"
