#!/usr/bin/env bash
# One script played by both hosts: cannonix-headless, and the window
# (cannonix --script) under a virtual display, once on the headless clock
# (--virtual-clock) and once in real time. The keys reach the game at the
# same points, so the pictures, the text and the state the script writes are
# the same byte for byte.
# Usage: bash sdl_script.sh <path of cannonix> <path of cannonix-headless>
set -uo pipefail
game="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
headless="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
source "$(dirname "${BASH_SOURCE[0]}")/lib/xvfb.bash"
work="$(mktemp -d)"
cleanup() { stop_xvfb; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
start_xvfb

# The title, the configuration, the names, a turn's keys, a flight and the
# next turn, an `after` in the middle of the flight, and the end at Esc.
cat > "$work/play.txt" <<'SCRIPT'
screen title.png
key Space
key Enter
type Alice
key Enter
type Bob
key Enter
screen battle.png
key Right
key Right
key Down
key Left
state aimed.txt
after 0.5 screen flight.png
key Enter
screen next_turn.png
text next_turn.txt
key Esc
key n
SCRIPT
options=(--seed 5 --clock "2030-06-01 12:00:00")

mkdir "$work/headless"
(cd "$work/headless" && "$headless" "${options[@]}" "$work/play.txt") || fail "cannonix-headless ended with $?"

for clock in virtual real; do
  mkdir "$work/$clock"
  extra=(--no-sound)
  [ "$clock" = virtual ] && extra+=(--virtual-clock)
  (cd "$work/$clock" && SDL_AUDIODRIVER=dummy CANNONIX_NO_DIALOGS=1 timeout 60 \
     "$game" "${options[@]}" "${extra[@]}" --max-seconds 50 --script "$work/play.txt") ||
    fail "the window ($clock clock) ended with $?"
  for file in title.png battle.png aimed.txt next_turn.png next_turn.txt; do
    cmp -s "$work/headless/$file" "$work/$clock/$file" || fail "$file differs ($clock clock)"
  done
done
# On the headless clock `after` is at its moment: the same picture.
cmp -s "$work/headless/flight.png" "$work/virtual/flight.png" || fail "flight.png differs (virtual clock)"
# In real time it is at about its moment: a picture of the flight.
[ -s "$work/real/flight.png" ] || fail "no picture of the flight in real time"

# A faulty line stops the window before it opens, naming the line.
printf 'key Space\nafter 1 after 1 screen x.png\n' > "$work/bad.txt"
(cd "$work" && "$game" --script "$work/bad.txt" 2> "$work/err")
code=$?
[ "$code" -eq 3 ] || fail "a faulty script ended the window with $code, not 3"
grep -q "script line 2" "$work/err" || fail "the fault does not name its line"
echo "ok"
