#!/usr/bin/env bash
# The window host's computer options: values it does not know are refused
# before a window opens; a demonstration plays in the window until Esc,
# pressed while the computer plays, ends it.
# Usage: bash sdl_computer.sh <path of cannonix>
set -uo pipefail
game="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb or xdotool missing"; exit 1; }
work="$(mktemp -d)"
# The window keeps its own settings under the configuration folder: not the user's.
export XDG_CONFIG_HOME="$work/config"
display=":$(( 200 + RANDOM % 500 ))"
cleanup() { kill "${game_pid:-0}" "${xvfb_pid:-0}" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

for bad in "--computer 3" "--computer" "--level hard" "--level"; do
  # shellcheck disable=SC2086
  (cd "$work" && DISPLAY= "$game" $bad > /dev/null 2> "$work/err")
  code=$?
  [ "$code" -eq 2 ] || { echo "'$bad' ended with $code, not 2"; exit 1; }
  grep -q "usage: cannonix" "$work/err" || { echo "'$bad' gave no usage line"; exit 1; }
done

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 & xvfb_pid=$!
for _ in $(seq 50); do DISPLAY=$display xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
(cd "$work" && DISPLAY=$display SDL_AUDIODRIVER=dummy exec "$game" --computer both --level sharp) & game_pid=$!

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
DISPLAY=$display xdotool key Return
# The computer plays both sides by itself.
sleep 4
kill -0 "$game_pid" 2>/dev/null || { echo "the demonstration did not keep running"; exit 1; }
[ -e "$work/Cannonix.CFG" ] || { echo "the configuration was not accepted"; exit 1; }

# An Esc typed during a flight is gone when the next turn begins, as for a
# person; one typed while the computer aims ends the set, long before the
# set's ten rounds are played, and a demonstration ends with its set.
for _ in $(seq 40); do
  kill -0 "$game_pid" 2>/dev/null || break
  DISPLAY=$display xdotool key Escape
  sleep 0.5
done
if kill -0 "$game_pid" 2>/dev/null; then echo "Esc did not stop the demonstration"; exit 1; fi
wait "$game_pid"; code=$?
[ "$code" -eq 0 ] || { echo "the game ended with code $code"; exit 1; }
echo "computer options refused as they should be; a demonstration ran until Esc"
