#!/usr/bin/env bash
# The window under a window manager (openbox) on a 1920 x 1080 desktop: it
# opens at 1280 x 960, closing it the normal way (Alt+F4, which the window
# manager turns into a close request) ends the program at once and cleanly,
# and the next run comes back where the window was left, also in full
# screen. --scale and --fullscreen hold for one run, but what the player does
# to the window then is kept, and a scale the desktop cannot hold gives way.
# The window's settings go to the configuration folder, nothing to the
# game's folder. Usage: bash sdl_window_manners.sh <path of cannonix>
set -uo pipefail
game="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
source "$(dirname "${BASH_SOURCE[0]}")/lib/xvfb.bash"
for tool in xdotool openbox; do
  command -v "$tool" >/dev/null || { echo "$tool missing (scripts/install-deps.sh installs it)"; exit 1; }
done
work="$(mktemp -d)"
mkdir -p "$work/game"
cleanup() { kill "${game_pid:-0}" "${wm_pid:-0}" 2>/dev/null; stop_xvfb; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "$1"; [ -s "$work/stderr" ] && cat "$work/stderr"; exit 1; }

start_xvfb 1920x1080
settings="$XDG_CONFIG_HOME/cannonix/window.cfg"
openbox --startup "touch $work/wm-ready" >/dev/null 2>&1 & wm_pid=$!
for _ in $(seq 50); do [ -e "$work/wm-ready" ] && break; sleep 0.1; done
[ -e "$work/wm-ready" ] || fail "openbox did not start"

# Starts the game and waits until the window manager has framed its window.
start() {
  (cd "$work/game" && SDL_AUDIODRIVER=dummy exec "$game" "$@" 2>>"$work/stderr") & game_pid=$!
  wait_for_game_window "$game_pid" || fail "the window did not open"
  sleep 0.7
  xdotool windowactivate --sync "$window" >/dev/null 2>&1
}

size() { xdotool getwindowgeometry "$window" | awk '/Geometry/ {print $2}'; }
place() { xdotool getwindowgeometry "$window" | awk '/Position/ {print $2}'; }

# Alt+F4 is the window manager's: it asks the window to close. The time
# includes starting xdotool; within it the program must have ended, and
# the window must be gone.
close_window() {
  local started ended code
  started=$(date +%s%N)
  xdotool key alt+F4
  for _ in $(seq 200); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.005; done
  ended=$(date +%s%N)
  kill -0 "$game_pid" 2>/dev/null && fail "the program did not end after its window was closed"
  wait "$game_pid"; code=$?
  [ "$code" -eq 0 ] || fail "the program ended with code $code after its window was closed"
  [ -z "$(xdotool search --name '^Cannonix$' 2>/dev/null)" ] || fail "the window is still there"
  echo "closed in $(( (ended - started) / 1000000 )) ms"
}

# First run: the largest whole multiple of 640 x 480 with room for the title bar.
start
[ "$(size)" = "1280x960" ] || fail "the window opened at $(size), not 1280x960"
first_place=$(place)
close_window
[ -f "$settings" ] || fail "no window settings in $settings"
grep -qx "width=1280" "$settings" && grep -qx "fullscreen=0" "$settings" || fail "settings: $(cat "$settings")"
[ -z "$(ls -A "$work/game")" ] || fail "the game's folder got $(ls -A "$work/game")"

# Second run: the same place, not a title bar lower; Alt+Enter to full screen.
start
[ "$(place)" = "$first_place" ] || fail "the window came back at $(place), not $first_place"
xdotool key alt+Return
sleep 0.5
[ "$(size)" = "1920x1080" ] || fail "Alt+Enter gave $(size), not full screen"
close_window
grep -qx "fullscreen=1" "$settings" && grep -qx "width=1280" "$settings" || fail "settings: $(cat "$settings")"

# Third run: full screen as it was left; Alt+Enter back to the window and its place.
start
[ "$(size)" = "1920x1080" ] || fail "the window did not start in full screen: $(size)"
xdotool key alt+Return
sleep 0.5
[ "$(size)" = "1280x960" ] && [ "$(place)" = "$first_place" ] || fail "back from full screen at $(size) $(place)"
close_window

# --scale and --fullscreen win over what was left, for that run only.
kept() { grep -qx "width=$1" "$settings" && grep -qx "fullscreen=$2" "$settings" || fail "$3: $(cat "$settings")"; }
start --scale 1
[ "$(size)" = "640x480" ] || fail "--scale 1 opened $(size)"
close_window
kept 1280 0 "--scale 1 was kept"
start --fullscreen
[ "$(size)" = "1920x1080" ] || fail "--fullscreen opened $(size)"
close_window
kept 1280 0 "--fullscreen was kept"

# What the player does to the window in such a run is kept: a new size, Alt+Enter.
start --scale 1
xdotool windowsize "$window" 800 600
sleep 0.5
[ "$(size)" = "800x600" ] || fail "the window was not resized: $(size)"
close_window
kept 800 0 "the size the player gave a --scale window was not kept"
start --scale 1
xdotool key alt+Return
sleep 0.5
[ "$(size)" = "1920x1080" ] || fail "Alt+Enter gave $(size), not full screen"
close_window
kept 800 1 "Alt+Enter in a --scale run was not kept"

# A scale larger than the desktop gives way to the largest that fits, and says so.
start --scale 16
[ "$(size)" = "1280x960" ] || fail "--scale 16 opened $(size) on a 1920x1080 desktop"
grep -q -- "--scale 16 .* does not fit the desktop" "$work/stderr" || fail "--scale 16 gave way without a word"
close_window
kept 800 1 "--scale 16 was kept"
echo "the window opened at its size and place, closed at once and was remembered; one-run options were not"
