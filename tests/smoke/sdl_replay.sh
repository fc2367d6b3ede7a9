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
# Right held (the display's repeat) before a click on [Shoot Weapon] and a
# burst of Right at 60 a second during the flight, which the next wait for
# a key throws away, until the computer wins the round; then "n" for no
# other round ends the set and the program.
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
  xdotool keydown Right  # the display's own repeat: 25 a second after 0.66 s
  sleep 1.2
  xdotool keyup Right
  xdotool mousemove --window "$window" 320 48 click 1  # [Shoot Weapon]
  xdotool mousemove --window "$window" 320 300
  xdotool key --delay 15 --repeat 10 Right  # during the flight: into the buffer, and emptied out of it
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

# A run that played no round and a run with --no-replays keep nothing.
listing() { ls "$kept"; }
before="$(listing)"
printf 'key Esc\n' > "$work/no_round.txt"
printf 'key Space\nkey Enter\ntype Ann\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey n\n' \
  > "$work/a_round.txt"
mkdir "$work/unkept" "$work/unkept2"
(cd "$work/unkept" && "$game" --virtual-clock --script "$work/no_round.txt") || fail "a run without a round ended with $?"
(cd "$work/unkept2" && "$game" --seed 5 --computer 2 --level sharp --no-replays --virtual-clock \
   --script "$work/a_round.txt") || fail "a run with --no-replays ended with $?"
grep -q '^CID ' "$work/unkept2/Cannonix.Dat" 2>/dev/null && fail "the run did not play in its own folder"
[ "$(listing)" = "$before" ] || fail "a run without a round or with --no-replays was kept"

# ---- the window replays ----
# A headless recording of a whole set, on the virtual clock: the last picture is headless's.
script_with_end() { awk -f "$replays/expand.awk" "$replays/$1.script" > "$work/$1.txt"; echo "screen end.png" >> "$work/$1.txt"; }
for name in demonstration_sharp human_against_computer; do
  script_with_end "$name"
  mkdir "$work/headless_$name"
  (cd "$work/headless_$name" && "$headless" --replay "$replays/$name.cxr" "$work/$name.txt") ||
    fail "cannonix-headless did not replay $name"
done
mkdir "$work/virtual"
(cd "$work/virtual" && "$game" --virtual-clock --script "$work/demonstration_sharp.txt" \
   --replay "$replays/demonstration_sharp.cxr") || fail "the window's replay on the virtual clock ended with $?"
cmp -s "$work/headless_demonstration_sharp/end.png" "$work/virtual/end.png" || fail "the replay ends on another picture"
# The page's own recording (a set played by keys in the browser): every digest met.
(cd "$work/virtual" && "$game" --virtual-clock --script /dev/null --replay "$replays/page_keys.cxr") ||
  fail "the window's replay of the page's recording ended with $?"

# In real time: paused at once, stepped to the first turn (the title and
# the battlefield's building take their time), where it pauses again;
# resumed then. And once more at 4x from the start. Each ends on headless's last
# picture, and the title tells each state.
title_is() {  # title_is STATE [SECONDS]
  local name=""
  for _ in $(seq $((${2:-10} * 10))); do
    name="$(xdotool getwindowname "$window" 2>/dev/null)"
    [ "$name" = "Cannonix - replay$1" ] && return 0
    sleep 0.1
  done
  fail "the title is \"$name\", not \"Cannonix - replay$1\""
}
replay_in_window() {  # replay_in_window FOLDER: the catalogue's human_against_computer
  mkdir "$work/$1"
  (cd "$work/$1" && exec "$game" --script "$work/human_against_computer.txt" \
     --replay "$replays/human_against_computer.cxr") & game_pid=$!
  wait_for_game_window "$game_pid" '^Cannonix - replay$' || exit 1
  xdotool windowfocus --sync "$window" 2>/dev/null
}
ends_as_headless() {
  wait "$game_pid"; code=$?
  [ "$code" -eq 0 ] || fail "the replay ($1) ended with $code"
  cmp -s "$work/headless_human_against_computer/end.png" "$work/$1/end.png" || fail "the replay ($1) ends on another picture"
}
replay_in_window stepped
xdotool key space
title_is ", paused"
sleep 1
kill -0 "$game_pid" 2>/dev/null || fail "the paused replay ended"
step() {  # N, once more when a loaded machine lost the key press
  local name
  for _ in 1 2 3; do
    xdotool key n
    for _ in $(seq 30); do
      name="$(xdotool getwindowname "$window" 2>/dev/null)"
      [ "$name" = "Cannonix - replay, to the next turn" ] && { title_is ", paused" 40; return 0; }
      sleep 0.1
    done
  done
  fail "N does not step: the title is \"$name\""
}
step
xdotool key space
title_is ""
ends_as_headless stepped

replay_in_window fast
started=$(date +%s%N)
xdotool key f
title_is ", 4x"
ends_as_headless fast
seconds=$((($(date +%s%N) - started) / 1000000000))
[ "$seconds" -lt 20 ] || fail "the replay at 4x took $seconds s (about 30 at 1x)"

# A damaged replay: its message and code 4, before any window opens.
head -c 40 "$work/window.cxr" > "$work/truncated.cxr"
cp "$work/window.cxr" "$work/corrupt.cxr"
printf '\xff' | dd of="$work/corrupt.cxr" bs=1 seek=30 conv=notrunc 2>/dev/null
for damage in "truncated:truncated" "corrupt:corrupt" "missing:cannot be read"; do
  file="$work/${damage%%:*}.cxr"
  (cd "$work" && DISPLAY= "$game" --replay "$file" 2> "$work/err")
  code=$?
  [ "$code" -eq 4 ] || fail "a ${damage%%:*} replay ended with $code, not 4"
  grep -q "${damage#*:}" "$work/err" || fail "a ${damage%%:*} replay: $(cat "$work/err")"
done
echo "ok"
