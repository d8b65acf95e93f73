#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the game. Extra arguments go to derby.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target derby
exec ./build/release/derby "$@"
