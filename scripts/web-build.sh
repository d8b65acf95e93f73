#!/usr/bin/env bash
# Builds the web target into build/web/ (the whole site: index.html, derby.js, derby.wasm, derby.data,
# manifest and icon). Bullet is built for wasm from Debian's own source package into build/web-deps/;
# its sources are fetched here, never kept in the repository. Expects scripts/web-deps.sh to have run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${DERBY_WEB_JOBS:-$(nproc)}
deps="$root/build/web-deps"
# Debian's emcc requires node-acorn from Debian's node folder, which the machine's node does not search.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
mkdir -p "$deps"

# Bullet 3.24 from `apt-get source` (the same version the desktop build links).
bullet_src=$(find "$deps" -maxdepth 1 -type d -name 'bullet-*' | head -n 1)
if [ -z "$bullet_src" ]; then
    (cd "$deps" && apt-get source -qq bullet >/dev/null 2>&1) ||
        { echo "web-build: 'apt-get source bullet' failed (run scripts/web-deps.sh first)" >&2; exit 1; }
    bullet_src=$(find "$deps" -maxdepth 1 -type d -name 'bullet-*' | head -n 1)
fi
bullet_build="$deps/bullet-wasm"
if [ ! -f "$bullet_build/src/LinearMath/libLinearMath.a" ] ||
   [ ! -f "$bullet_build/src/BulletCollision/libBulletCollision.a" ] ||
   [ ! -f "$bullet_build/src/BulletDynamics/libBulletDynamics.a" ]; then
    emcmake cmake -S "$bullet_src" -B "$bullet_build" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_FLAGS="-ffp-contract=off" -DBUILD_SHARED_LIBS=OFF -DINSTALL_LIBS=OFF \
        -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF \
        -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF >"$deps/bullet-configure.log"
    emmake make -s -C "$bullet_build" -j "$jobs" BulletDynamics BulletCollision LinearMath >"$deps/bullet-build.log"
fi

# Only the header-only libraries' own folders, never /usr/include itself (it holds the desktop's libc).
staging="$deps/include"
mkdir -p "$staging"
for lib in glm nlohmann stb; do
    [ -e "/usr/include/$lib" ] || { echo "web-build: /usr/include/$lib is missing (scripts/install-deps.sh)" >&2; exit 1; }
    ln -sfn "/usr/include/$lib" "$staging/$lib"
done

emcmake cmake -S web -B build/web-cmake -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O2 -DCMAKE_C_FLAGS_RELEASE=-O2 \
    -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$root/build/web" \
    -DDERBY_BULLET_SOURCE="$bullet_src" -DDERBY_BULLET_BUILD="$bullet_build" -DDERBY_WEB_INCLUDE="$staging" >/dev/null
cmake --build build/web-cmake -j "$jobs"
echo "web-build: the site is in build/web/"
