#!/usr/bin/env bash
# The window host without a sound device (SDL's ALSA driver, with ALSA
# pointed at a card that is not there, where its library writes a screenful
# of errors): the game plays on silently, and
# standard error holds one line of the game's own saying so, none of ALSA's.
# Usage: bash sdl_no_sound_device.sh <path of cannonix>
set -uo pipefail
game="$1"
source "$(dirname "${BASH_SOURCE[0]}")/lib/xvfb.bash"
command -v xdotool >/dev/null || { echo "xdotool missing"; exit 1; }
work="$(mktemp -d)"
cleanup() { kill "${game_pid:-0}" 2>/dev/null; stop_xvfb; rm -rf "$work"; }
trap cleanup EXIT
start_xvfb

# ALSA's default device on a card that does not exist.
(cd "$work" && SDL_AUDIODRIVER=alsa ALSA_CARD=57 ALSA_PCM_CARD=57 ALSA_CTL_CARD=57 exec "$game" 2>"$work/errors") &
game_pid=$!

wait_for_game_window "$game_pid" || { cat "$work/errors"; exit 1; }
sleep 0.5
xdotool windowfocus --sync "$window" 2>/dev/null
# Configuration, then the names screen; a name that is too long beeps.
xdotool key space
sleep 0.5
xdotool key Return
sleep 0.5
xdotool type --delay 20 "abcdefghijklmnopqrstuvwxyz"
sleep 0.5
xdotool key Escape
sleep 0.3
xdotool key Escape
sleep 0.3
xdotool key n 2>/dev/null

for _ in $(seq 50); do
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
kill "$game_pid" 2>/dev/null
wait "$game_pid" 2>/dev/null
lines=$(grep -c . "$work/errors")
if grep -q "^ALSA lib" "$work/errors" || [ "$lines" -ne 1 ] || ! grep -q "^cannonix: no sound device" "$work/errors"; then
  echo "standard error without a sound device:"
  cat "$work/errors"
  exit 1
fi
echo "no sound device: one line of our own ($(cat "$work/errors"))"
