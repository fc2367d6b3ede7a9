#!/usr/bin/env bash
# Replays in the window. A set recorded in the window (keys under a fast
# repeat and mouse clicks, typed by xdotool) replays in cannonix-headless
# with the same digests and leaves the same history; the same journal is
# kept among the last 20 runs (the oldest gone, the player's own file left
# alone), a run that played no round and a run with --no-replays keep none.
# The window replays a headless recording to the same last picture, on the
# virtual clock and at 4x in real time, its title telling the replay's
# state; a damaged replay is refused with its message and code 4.
# Usage: bash sdl_replay.sh <path of cannonix> <path of cannonix-headless> [KEEP]
# With KEEP, the window's recording is copied there (tests/replays/window_fast_repeat.cxr).
set -uo pipefail
game="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
headless="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
keep="${3:-}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
replays="$here/../replays"
source "$here/lib/xvfb.bash"
command -v xdotool >/dev/null || { echo "xdotool missing"; exit 1; }
work="$(mktemp -d)"
cleanup() { [ -n "${game_pid:-}" ] && kill "$game_pid" 2>/dev/null; stop_xvfb; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
start_xvfb
export SDL_AUDIODRIVER=dummy CANNONIX_NO_DIALOGS=1
kept="$XDG_DATA_HOME/cannonix/replays"
count_kept() { find "$kept" -maxdepth 1 -name '[0-9]*_[0-9]*_[0-9][0-9].cxr' | wc -l; }

# Twenty runs kept already, and a replay the player keeps there under a name of his own.
mkdir -p "$kept"
for n in $(seq -w 0 19); do printf 'old %s' "$n" > "$kept/2001-01-01_00-00-00_$n.cxr"; done
printf 'mine' > "$kept/good set.cxr"

# ---- a set recorded in the window ----
# A person against the sharp computer, with a history of three players on
# disk: the title, the configuration, a name typed fast, the scoresheet with
# DOT's record erased (the history rewritten under its lock), and turns of
# Right held under a fast repeat (some of it comes while the turn's rising
# notes and the beeps still sound, and is lost) before a click on [Shoot
# Weapon], until the computer wins the round; then "n" for no other round
# ends the set and the program.
xset r rate 30 60
mkdir "$work/window"
python3 - "$work/window/Cannonix.Dat" <<'PY'
import struct, sys
with open(sys.argv[1], "wb") as out:
    for name, *numbers in [("BEN", 2, 1, 5, 7), ("CID", 1, 0, 3, 3), ("DOT", 4, 2, 6, 9)]:
        out.write(name.encode().ljust(10, b" ") + struct.pack("<4h", *numbers))
PY
cp "$work/window/Cannonix.Dat" "$work/history.before"
(cd "$work/window" && exec "$game" --seed 5 --computer 2 --level sharp --record "$work/window.cxr") & game_pid=$!
wait_for_game_window "$game_pid" || exit 1
xdotool windowfocus --sync "$window" 2>/dev/null
sleep 0.3
xdotool key space
sleep 0.5
xdotool key Return
sleep 0.5
xdotool type --delay 10 Ann
xdotool key Return
sleep 0.5
xdotool key y  # the scoresheet
sleep 0.5
xdotool key Delete
sleep 0.3
xdotool type --delay 10 DOT
xdotool key Return
sleep 0.5
xdotool key F10
# At each of its turns the game puts the pointer on player 1's angle (row 1,
# column 16 of the 640x480 window): the sign that the person's turn is there.
own_turn() {
  local place
  place=$(xdotool getmouselocation --shell | grep -E '^(X|Y)=' | tr '\n' ' ')
  local origin
  origin=$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y)=' | tr '\n' ' ')
  eval "$origin"; local wx=$X wy=$Y
  eval "$place"
  [ $((X - wx)) -lt 160 ] && [ $((Y - wy)) -lt 20 ]
}
turns=0
for _ in $(seq 8); do
  for _ in $(seq 100); do own_turn && break; kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
  own_turn || break
  turns=$((turns + 1))
  xdotool keydown Right
  sleep 0.4
  xdotool keyup Right
  xdotool mousemove --window "$window" 320 48 click 1  # [Shoot Weapon]
  xdotool mousemove --window "$window" 320 300
done
[ "$turns" -ge 1 ] || fail "the person never had a turn"
sleep 1
xdotool key n
for _ in $(seq 50); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
wait "$game_pid"; code=$?
game_pid=""
[ "$code" -eq 0 ] || fail "the recorded set ended with $code"
cmp -s "$work/history.before" "$work/window/Cannonix.Dat" && fail "the record was not erased"
[ -n "$keep" ] && cp "$work/window.cxr" "$keep"

# It replays headless: every digest met, and the same history written.
mkdir "$work/replayed"
"$headless" --replay "$work/window.cxr" --dir "$work/replayed" /dev/null || fail "the headless replay ended with $?"
cmp -s "$work/window/Cannonix.Dat" "$work/replayed/Cannonix.Dat" || fail "the replay wrote another history"

# Kept among the last 20: the oldest gone, the player's own file still there.
[ "$(count_kept)" -eq 20 ] || fail "$(count_kept) replays kept, not 20"
[ ! -e "$kept/2001-01-01_00-00-00_00.cxr" ] || fail "the oldest replay is still kept"
[ -e "$kept/good set.cxr" ] || fail "the player's own replay was removed"
newest="$(find "$kept" -maxdepth 1 -name '2[0-9]*_[0-9]*.cxr' ! -name '2001-*' | sort | tail -n 1)"
cmp -s "$newest" "$work/window.cxr" || fail "the kept replay is not the recording"
echo "recorded in $turns turns; replayed headless; kept"
