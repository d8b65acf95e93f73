#!/usr/bin/env bash
# The unpacked package's desktop entry and AppStream metainfo pass the distribution's validators, and
# what they point at is installed: the program of Exec, the icon of Icon, the launchable desktop id.
set -euo pipefail
work=${1:?usage: desktop_files_validate.sh WORK_DIR APP_ID}
id=${2:?usage: desktop_files_validate.sh WORK_DIR APP_ID}
root="$work/root"
desktop="$root/usr/share/applications/$id.desktop"
metainfo="$root/usr/share/metainfo/$id.metainfo.xml"

status=0
fail() { echo "FAIL: $*"; status=1; }

desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli rejects $metainfo"

value() { sed -n "s/^$1=//p" "$desktop"; }
[ -x "$root/usr/bin/$(value Exec)" ] || fail "Exec=$(value Exec) is not an installed program"
[ "$(value Categories)" = "Game;ArcadeGame;" ] || fail "Categories=$(value Categories)"
[ "$(value StartupWMClass)" = derby ] || fail "StartupWMClass=$(value StartupWMClass)"
icon=$(value Icon)
for size in 16 32 48 64 128 256; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png"
  [ -f "$png" ] || { fail "no ${size}px icon $icon"; continue; }
  file "$png" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" || fail "$png: $(file -b "$png")"
done
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "metainfo launches another id"
[ $status -eq 0 ] && echo "desktop entry and metainfo valid"
exit $status
