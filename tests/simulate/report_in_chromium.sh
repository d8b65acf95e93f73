#!/usr/bin/env bash
# A small simulation's report.html opened in Debian's headless Chromium: the page renders its charts
# (read back from the DOM Chromium built) and a screenshot of it is taken and is not blank.
# Usage: report_in_chromium.sh DERBY [SCREENSHOT]
set -euo pipefail
derby=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shot=${2:-$work/report.png}
browser=$(command -v chromium || true)
if [ -z "$browser" ]; then
  echo "report_in_chromium: chromium is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
"$derby" --simulate --careers 1 --rounds 2 --policy all --out "$work/sim"
flags=(--headless --no-sandbox --disable-gpu --hide-scrollbars --user-data-dir="$work/profile"
       --window-size=1400,3000)
"$browser" "${flags[@]}" --dump-dom "file://$work/sim/report.html" > "$work/dom.html" 2>/dev/null
charts=$(grep -o '<svg [^>]*class="chart"' "$work/dom.html" | wc -l)
points=$(grep -o 'data-value=' "$work/dom.html" | wc -l)
echo "report_in_chromium: $charts charts, $points points in the DOM"
# Position, win rate (per level and per car), three per-round lines, level and arena rounds, affordable, bought, kills, match
# length and five car sheet figures.
[ "$charts" -eq 17 ] || { echo "expected 17 charts, the DOM has $charts" >&2; exit 1; }
[ "$points" -gt 200 ] || { echo "too few points drawn: $points" >&2; exit 1; }
grep -q 'Derby balance simulation' "$work/dom.html"
"$browser" "${flags[@]}" --screenshot="$shot" "file://$work/sim/report.html" 2>/dev/null
# A blank page of this size compresses to a few kilobytes; the charts and tables make it far more.
size=$(stat -c %s "$shot")
file "$shot" | grep -q 'PNG image data, 1400 x 3000'
[ "$size" -gt 60000 ] || { echo "the screenshot looks blank ($size bytes)" >&2; exit 1; }
echo "report_in_chromium: screenshot $size bytes"
