#!/usr/bin/env bash
# Installs what the web target needs from Debian: emscripten (emcc 3.1.6, offline), Debian's chromium
# for the browser tests, and the deb-src entry that lets `apt-get source bullet` fetch Bullet's sources.
# Idempotent; runs apt-get as root or through sudo.
set -euo pipefail

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
apt_get() { as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"; }

need=()
command -v emcc >/dev/null || need+=(emscripten)
command -v chromium >/dev/null || need+=(chromium)
command -v npm >/dev/null || need+=(npm)
command -v dpkg-source >/dev/null || need+=(dpkg-dev)
command -v python3 >/dev/null || need+=(python3)
command -v gzip >/dev/null || need+=(gzip)

# Bullet's source package comes from the same archive apt already uses, as deb-src.
src_list=/etc/apt/sources.list.d/derby-deb-src.sources
updated=0
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | as_root tee "$src_list" >/dev/null
    else
        grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | as_root tee /etc/apt/sources.list.d/derby-deb-src.list >/dev/null
    fi
    apt_get update -qq
    updated=1
fi

if [ ${#need[@]} -gt 0 ]; then
    [ "$updated" -eq 1 ] || apt_get update -qq
    apt_get install -y -qq --no-install-recommends "${need[@]}"
fi
