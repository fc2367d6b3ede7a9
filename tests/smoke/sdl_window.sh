#!/usr/bin/env bash
# The window host under a virtual X display: it opens a window titled
# "Cannonix", takes keys, and ends cleanly through the configuration
# screen's Esc. Usage: bash sdl_window.sh <path of cannonix>
set -uo pipefail
game="$1"
source "$(dirname "${BASH_SOURCE[0]}")/lib/xvfb.bash"
command -v xdotool >/dev/null || { echo "xdotool missing"; exit 1; }
work="$(mktemp -d)"
cleanup() { kill "${game_pid:-0}" 2>/dev/null; stop_xvfb; rm -rf "$work"; }
trap cleanup EXIT
start_xvfb

(cd "$work" && SDL_AUDIODRIVER=dummy exec "$game") & game_pid=$!

wait_for_game_window "$game_pid" || exit 1

sleep 0.5
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key space
sleep 0.5
xdotool key Escape

for _ in $(seq 100); do
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$game_pid" 2>/dev/null; then echo "the game did not end after Esc"; exit 1; fi
wait "$game_pid"; code=$?
[ "$code" -eq 0 ] || { echo "the game ended with code $code"; exit 1; }
[ ! -e "$work/Cannonix.CFG" ] || { echo "Esc wrote the configuration"; exit 1; }
echo "window opened, took keys and ended cleanly"
