#!/usr/bin/env bash
# Installs the Debian 12 packages Derby builds and tests with, skipping those already present.
# Safe to run repeatedly; works as root or through sudo.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libbullet-dev libsdl2-dev libopenal-dev libglm-dev nlohmann-json3-dev libstb-dev libepoxy-dev
  libgl1-mesa-dri libegl-dev libgles-dev mesa-utils xvfb xauth xdotool fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev sox jq
  libfontconfig-dev help2man dpkg-dev file desktop-file-utils appstream
  clang libclang-rt-14-dev
  parallel chromium
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages already installed"
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
