# A virtual X display for the window tests: start_xvfb [WIDTHxHEIGHT] sets
# DISPLAY, stop_xvfb (from the test's trap) ends the server, and
# wait_for_game_window PID finds the game's window. The server picks
# a display number of its own, so that two tests never share one. It also points XDG_CONFIG_HOME and XDG_DATA_HOME into a scratch folder: the
# window keeps its own settings and its last runs' replays there, and a test
# must not leave them in the user's folders.
#
# A server that takes the number of one still closing (another test's) can
# lose its socket to the closing one and take no client: it is tried with a
# client of our own first, and another server is started when it fails.
start_xvfb() {
  command -v Xvfb >/dev/null || { echo "Xvfb missing"; exit 1; }
  xvfb_scratch="$(mktemp -d)"
  export XDG_CONFIG_HOME="$xvfb_scratch/config"
  export XDG_DATA_HOME="$xvfb_scratch/data"  # the replays of the last runs, kept by the window
  local attempt
  for attempt in 1 2 3; do
    rm -f "$xvfb_scratch/display"
    Xvfb -displayfd 3 -screen 0 "${1:-1024x768}x24" -nolisten tcp 3>"$xvfb_scratch/display" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
      [ -s "$xvfb_scratch/display" ] && break
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.05
    done
    if [ -s "$xvfb_scratch/display" ]; then
      export DISPLAY=":$(head -n 1 "$xvfb_scratch/display")"
      if ! command -v xdotool >/dev/null || xdotool getdisplaygeometry >/dev/null 2>&1; then
        return 0
      fi
    fi
    stop_xvfb_server
  done
  echo "Xvfb did not start"
  exit 1
}
# stop_xvfb waits until the server has gone: one still closing removes the
# socket of a display number it gave up, which the next test's server may
# already have taken, and that test's game then finds no display.
stop_xvfb() {
  stop_xvfb_server
  [ -n "${xvfb_scratch:-}" ] && rm -rf "$xvfb_scratch"
  xvfb_scratch=""
}
# Its failures are none of the test's (a caller may run under set -e).
stop_xvfb_server() {
  if [ -n "${xvfb_pid:-}" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    for _ in $(seq 50); do
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  xvfb_pid=""
}

# wait_for_game_window PID [TITLE]: sets window to the id of the window
# whose title matches the extended regular expression TITLE (by default
# exactly "Cannonix") once it appears; fails, saying why, when the process
# PID ends first or after 10 s.
wait_for_game_window() {
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --name "${2:-^Cannonix\$}" 2>/dev/null | head -n 1)
    [ -n "$window" ] && return 0
    kill -0 "$1" 2>/dev/null || { echo "the game ended before its window opened"; return 1; }
    sleep 0.1
  done
  echo "no window titled Cannonix appeared"
  return 1
}
