#!/usr/bin/env bash
# Measures how long the window host takes to end once its window is closed
# the normal way (Alt+F4 through the window manager), under a virtual X
# display with openbox: with the sound device open (within 2 s of a sound),
# after it has been closed for silence, and in full screen. Each figure is
# from sending the key to the end of the process, so it includes starting
# xdotool. Usage: bash bench/window_close.sh [path to cannonix] [runs]
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
game="$(cd "$(dirname "${1:-$root/build/cannonix}")" && pwd)/$(basename "${1:-$root/build/cannonix}")"
runs="${2:-10}"
work="$(mktemp -d)"
export XDG_CONFIG_HOME="$work/config"
display=":$(( 200 + RANDOM % 500 ))"
trap 'kill ${game_pid:-0} ${wm_pid:-0} ${xvfb_pid:-0} 2>/dev/null; rm -rf "$work"' EXIT
x() { DISPLAY=$display "$@"; }

Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 & xvfb_pid=$!
for _ in $(seq 50); do x xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
x openbox --startup "touch $work/wm-ready" >/dev/null 2>&1 & wm_pid=$!
for _ in $(seq 50); do [ -e "$work/wm-ready" ] && break; sleep 0.1; done

# One run: start, wait `settle` seconds (more than 2 closes the sound device), optionally
# go full screen, close; prints the milliseconds to the end.
one_close() {
  local settle="$1" full="$2" started ended window=""
  (cd "$work" && DISPLAY=$display SDL_AUDIODRIVER=dummy exec "$game" 2>/dev/null) & game_pid=$!
  for _ in $(seq 100); do
    window=$(x xdotool search --name '^Cannonix$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.05
  done
  x xdotool windowactivate --sync "$window" >/dev/null 2>&1
  [ "$full" = yes ] && x xdotool key alt+Return
  sleep "$settle"
  started=$(date +%s%N)
  x xdotool key alt+F4
  while kill -0 "$game_pid" 2>/dev/null; do sleep 0.001; done
  ended=$(date +%s%N)
  wait "$game_pid" 2>/dev/null
  echo $(( (ended - started) / 1000000 ))
}

report() {
  local what="$1" settle="$2" full="$3" times=()
  for _ in $(seq "$runs"); do times+=("$(one_close "$settle" "$full")"); done
  printf '%s\n' "${times[@]}" | sort -n | awk -v what="$what" '
    { t[NR] = $1 } END { printf "%-40s min %3d ms  median %3d ms  max %3d ms\n", what, t[1], t[int((NR + 1) / 2)], t[NR] }'
}

report "sound device open" 0.5 no
report "sound device closed after 2 s of silence" 2.6 no
report "full screen" 0.5 yes
