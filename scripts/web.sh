#!/usr/bin/env bash
# The game in a browser: installs what the web target needs (emscripten, Bullet's source package),
# builds it into build/web/ and serves that folder on http://127.0.0.1:8080 until Ctrl+C.
# Any static web server can serve build/web/ as well. DERBY_WEB_PORT picks another port.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/web-deps.sh
bash scripts/web-build.sh
port=${DERBY_WEB_PORT:-8080}
echo "web: open http://127.0.0.1:$port/ (Ctrl+C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web
