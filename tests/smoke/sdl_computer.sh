#!/usr/bin/env bash
# The window host's computer options: values it does not know are refused
# before a window opens; a demonstration plays in the window, titled as one
# that is not recorded, until Esc, pressed while the computer plays, ends it,
# and leaves no history.
# Usage: bash sdl_computer.sh <path of cannonix>
set -uo pipefail
game="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
source "$(dirname "${BASH_SOURCE[0]}")/lib/xvfb.bash"
command -v xdotool >/dev/null || { echo "xdotool missing"; exit 1; }
work="$(mktemp -d)"
cleanup() { kill "${game_pid:-0}" 2>/dev/null; stop_xvfb; rm -rf "$work"; }
trap cleanup EXIT
start_xvfb

for bad in "--computer 3" "--computer" "--level hard" "--level"; do
  # shellcheck disable=SC2086
  (cd "$work" && DISPLAY= "$game" $bad > /dev/null 2> "$work/err")
  code=$?
  [ "$code" -eq 2 ] || { echo "'$bad' ended with $code, not 2"; exit 1; }
  grep -q "usage: cannonix" "$work/err" || { echo "'$bad' gave no usage line"; exit 1; }
done

(cd "$work" && SDL_AUDIODRIVER=dummy exec "$game" --computer both --level sharp) & game_pid=$!

wait_for_game_window "$game_pid" '^Cannonix \(demonstration, not recorded\)$' || exit 1
sleep 0.5
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key space
sleep 0.5
xdotool key Return
# The computer plays both sides by itself.
sleep 4
kill -0 "$game_pid" 2>/dev/null || { echo "the demonstration did not keep running"; exit 1; }
[ -e "$work/Cannonix.CFG" ] || { echo "the configuration was not accepted"; exit 1; }

# An Esc typed during a flight is gone when the next turn begins, as for a
# person; one typed while the computer aims ends the set, long before the
# set's ten rounds are played, and a demonstration ends with its set.
for _ in $(seq 40); do
  kill -0 "$game_pid" 2>/dev/null || break
  xdotool key Escape
  sleep 0.5
done
if kill -0 "$game_pid" 2>/dev/null; then echo "Esc did not stop the demonstration"; exit 1; fi
wait "$game_pid"; code=$?
[ "$code" -eq 0 ] || { echo "the game ended with code $code"; exit 1; }
[ ! -e "$work/Cannonix.Dat" ] || { echo "the demonstration left a history"; exit 1; }
echo "computer options refused as they should be; a demonstration ran until Esc"
