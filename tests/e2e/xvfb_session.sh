# Sourced by the end-to-end scripts that play in the real game window: a private Xvfb display, a scratch
# folder, and a tear-down on exit. Sets `work` (the scratch folder, removed on exit), `display` and
# DISPLAY; the caller keeps the game it starts in `game_pid` (killed on exit) and may define
# `release_input` to let go of keys or buttons a failed step left held.
work=$(mktemp -d)
display_number=$(( (RANDOM % 400) + 100 ))
# Another server's display (a lock file) would put this game's window among someone else's.
while [ -e "/tmp/.X${display_number}-lock" ]; do display_number=$(( (RANDOM % 400) + 100 )); done
display=":$display_number"
xvfb_pid=""
game_pid=""
xvfb_session_end() {
  if declare -F release_input >/dev/null; then release_input >/dev/null 2>&1 || true; fi
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap xvfb_session_end EXIT

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 1 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
if ! kill -0 "$xvfb_pid" 2>/dev/null; then
  echo "FAIL: Xvfb did not start on $display: $(cat "$work/xvfb.log")"
  exit 1
fi
