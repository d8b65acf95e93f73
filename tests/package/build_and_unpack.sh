#!/usr/bin/env bash
# Builds the Debian package from an existing build (cpack reuses its binaries) and unpacks it into a
# scratch root, as dpkg would lay it out, for the installed-game tests. Checks the package's metadata:
# the runtime dependencies that dpkg-shlibdeps computed, and the files a desktop install needs.
set -euo pipefail
build=${1:?usage: build_and_unpack.sh BUILD_DIR WORK_DIR}
work=${2:?usage: build_and_unpack.sh BUILD_DIR WORK_DIR}
rm -rf "$work"
mkdir -p "$work/cpack" "$work/root"

status=0
fail() { echo "FAIL: $*"; status=1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/cpack" >"$work/cpack.log" 2>&1 || {
  echo "FAIL: cpack exited with $?"; tail -n 30 "$work/cpack.log"; exit 1; }
debs=("$work"/cpack/derby_*.deb)
[ -f "${debs[0]}" ] || { echo "FAIL: no derby_*.deb in $work/cpack"; ls "$work/cpack"; exit 1; }
deb=${debs[0]}
ln -sf "$deb" "$work/derby.deb"
echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# Computed from the binary's shared libraries, not written by hand.
for lib in libsdl2 libopenal1 libbullet libfontconfig1 libepoxy0 libstdc++6 libc6; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib"
done
grep -q "fonts-dejavu-core" <<<"$depends" || fail "Depends lacks the font package"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "Section is not games"

dpkg-deb -x "$deb" "$work/root"
for f in usr/bin/derby usr/share/derby/resources/StateIds.json usr/share/derby/data/levels.json \
         usr/share/applications/net.derbygame.Derby.desktop usr/share/metainfo/net.derbygame.Derby.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/net.derbygame.Derby.svg \
         usr/share/icons/hicolor/48x48/apps/net.derbygame.Derby.png \
         usr/share/icons/hicolor/256x256/apps/net.derbygame.Derby.png \
         usr/share/man/man6/derby.6.gz usr/share/doc/derby/copyright; do
  [ -f "$work/root/$f" ] || fail "the package lacks /$f"
done
# Nothing of the build or the tests rides along.
if dpkg-deb -c "$deb" | grep -E 'derby_tests|derby_bench|derby_icon|/build/'; then fail "build files in the package"; fi
# The installed program is stripped (the build's copy carries debug info).
file "$work/root/usr/bin/derby" | grep -q "stripped" && ! file "$work/root/usr/bin/derby" | grep -q "not stripped" ||
  fail "/usr/bin/derby is not stripped"
# The man page is the --help text.
zcat "$work/root/usr/share/man/man6/derby.6.gz" | grep -q -- "content\\\\-dir" || fail "the man page lacks --content-dir"
zcat "$work/root/usr/share/man/man6/derby.6.gz" | grep -qi "exit status" || fail "the man page lacks the exit status"
[ $status -eq 0 ] && echo "package built and unpacked into $work/root"
exit $status
