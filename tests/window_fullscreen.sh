#!/usr/bin/env bash
# Full screen on an X server with no window manager (a kiosk): with F11 and with --fullscreen the
# window covers the whole screen, and F11 again puts it back at its own size and place.
#   window_fullscreen.sh NUMBLOOM_EXE LSAN_SUPPRESSIONS
# Exits 77 (skipped) without Xvfb, xdotool or xwininfo.
set -euo pipefail
exe=$1
for t in Xvfb xdotool xwininfo; do
  command -v "$t" >/dev/null || { echo "window_fullscreen.sh: $t missing: skipped"; exit 77; }
done
dir=$(mktemp -d)
xvfb=""
game=""
finish() {
  [ -z "$game" ] || kill "$game" 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$dir"
}
trap finish EXIT
fail() {
  echo "window_fullscreen.sh: $*" >&2
  [ ! -s "$dir/game.err" ] || cat "$dir/game.err" >&2
  kill -0 "$xvfb" 2>/dev/null || { echo "window_fullscreen.sh: Xvfb has gone:" >&2; cat "$dir/xvfb.log" >&2; }
  exit 1
}

# A display number of its own, told by the server once it listens. Without -noreset the server
# starts over each time its last client leaves, and a game started in that moment finds no display.
exec 3>"$dir/display"
Xvfb -displayfd 3 -noreset -screen 0 1920x1080x24 -nolisten tcp >"$dir/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -s "$dir/display" ] && break; sleep 0.1; done
[ -s "$dir/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$dir/display")"

# The game window's geometry, WxH+X+Y, as the X server has it.
geometry() {
  xwininfo -root -tree | awk '/"Numbloom": \(/ { print $(NF-1); exit }'
}
expect_geometry() { # WANT WHAT
  local got=""
  for _ in $(seq 50); do
    got=$(geometry)
    [ "$got" = "$1" ] && return 0
    sleep 0.1
  done
  fail "$2: the window is ${got:-not there}, not $1"
}
start() {
  for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
  HOME=$dir XDG_DATA_HOME=$dir SDL_AUDIODRIVER=dummy LSAN_OPTIONS="suppressions=$2" \
    "$exe" $1 2>"$dir/game.err" &
  game=$!
}
stop() { kill "$game"; wait "$game" 2>/dev/null || true; game=""; }
press_f11() { xdotool key --window "$(xdotool search --name '^Numbloom$' | head -n 1)" F11; }

start "--window 1280x720" "$2"
expect_geometry 1280x720+320+180 "at the start"
press_f11
expect_geometry 1920x1080+0+0 "after F11"
press_f11
expect_geometry 1280x720+320+180 "after F11 twice"
stop

start "--fullscreen --window 1280x720" "$2"
expect_geometry 1920x1080+0+0 "with --fullscreen"
press_f11
expect_geometry 1280x720+320+180 "with --fullscreen, after F11"
stop
echo "window_fullscreen.sh: full screen fills the screen without a window manager, and goes back"
