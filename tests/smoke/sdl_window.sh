#!/usr/bin/env bash
# The window host under a virtual X display: it opens a window titled
# "Cannonix", takes keys, and ends cleanly through the configuration
# screen's Esc. Usage: bash sdl_window.sh <path of cannonix>
set -uo pipefail
game="$1"
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb or xdotool missing"; exit 1; }
work="$(mktemp -d)"
# The window keeps its own settings under the configuration folder: not the user's.
export XDG_CONFIG_HOME="$work/config"
display=":$(( 200 + RANDOM % 500 ))"
cleanup() { kill "${game_pid:-0}" "${xvfb_pid:-0}" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 & xvfb_pid=$!
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; DISPLAY=$display xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
(cd "$work" && DISPLAY=$display SDL_AUDIODRIVER=dummy exec "$game") & game_pid=$!

window=""
for _ in $(seq 100); do
  window=$(DISPLAY=$display xdotool search --name '^Cannonix$' 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "no window titled Cannonix appeared"; exit 1; }

sleep 0.5
DISPLAY=$display xdotool windowfocus --sync "$window" 2>/dev/null
DISPLAY=$display xdotool key space
sleep 0.5
DISPLAY=$display xdotool key Escape

for _ in $(seq 100); do
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$game_pid" 2>/dev/null; then echo "the game did not end after Esc"; exit 1; fi
wait "$game_pid"; code=$?
[ "$code" -eq 0 ] || { echo "the game ended with code $code"; exit 1; }
[ ! -e "$work/Cannonix.CFG" ] || { echo "Esc wrote the configuration"; exit 1; }
echo "window opened, took keys and ended cleanly"
