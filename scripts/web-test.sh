#!/usr/bin/env bash
# The browser tests of the web target: installs emscripten and Debian's chromium when missing, builds
# build/web/, installs the pinned puppeteer-core (package-lock.json, no browser download) and plays the
# page in headless Chromium at a phone's viewport (tests/web/run_browser_tests.mjs).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/web-deps.sh
bash scripts/web-build.sh
cd tests/web
# puppeteer-core never downloads a browser; the tests use /usr/bin/chromium.
npm ci --no-audit --no-fund --ignore-scripts --loglevel=error
node run_browser_tests.mjs ../../build/web
