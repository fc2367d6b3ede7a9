#!/usr/bin/env bash
# The front screens from start-up to the battle and back out through the end
# of the program: the title, the configuration screen with its file, the
# players' names with and without a history, and the settings in force in
# the battle. Usage: bash front_screens.sh <path of cannonix-headless>
set -uo pipefail
game="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

run() {  # run NAME: runs $work/NAME.script in $work/game
  (cd "$work" && "$game" --dir "$work/game" --no-mouse "$1.script") > "$work/$1.out" 2> "$work/$1.err"
  local code=$?
  [ "$code" -eq 0 ] || { cat "$work/$1.out" "$work/$1.err"; fail "$1: exit $code"; }
}
same_bytes() {  # same_bytes FILE PRINTF_TEXT
  printf "$2" | cmp -s - "$1" || { od -c "$1" 2>&1 | head; fail "$1 does not hold the expected bytes"; }
}
mkdir -p "$work/game"

# 1. A first run: no files. Change every setting, accept, name the players,
# look at the battle, quit in the first round.
cat > "$work/first.script" <<'SCRIPT'
expect 3 5 Cannonix  v1.2
expect 16 39 EGA or VGA required...
expect 20 47 Press any key to continue
key Space
expect 3 27 Cannonix Game Configuration
expect 10 8 EGA
expect 15 24 SOUND
expect 11 75 50
key Space
key Tab
key +
key Tab
key Up
expect 10 8 VGA
expect 15 24 NO SOUND
expect 11 75 51
key Enter
expect 5 33 Players' Names
expect 15 15 Player One
key Space
key Enter
type  Ann
key Enter
expect 15 55 Player Two
type Bob
key Enter
state battle_state.txt
text battle_text.txt
key Esc
text end_text.txt
SCRIPT
run first
same_bytes "$work/game/Cannonix.CFG" 'VGA\r\nNO SOUND\r\n51\r\n'
[ -e "$work/game/Temp.CFG" ] && fail "the copy of the configuration was left behind"
[ -e "$work/game/Cannonix.Dat" ] && fail "an empty history file was left behind"
for setting in video_mode=12 sound_on=0 game_speed=51 player_name.1=Ann player_name.2=Bob; do
  grep -qx "$setting" "$work/game/battle_state.txt" || fail "the battle does not run with $setting"
done
[ "$(wc -l < "$work/game/battle_text.txt")" -eq 30 ] || fail "the battle is not in the 30-row VGA mode"
grep -q "Game Speed: (51)" "$work/game/battle_text.txt" || fail "the status panel does not show speed 51"
grep -q '[^ ]' "$work/game/end_text.txt" && fail "the screen is not empty after the end"

# 2. The accepted settings come back; Esc ends the program and writes nothing.
cat > "$work/second.script" <<'SCRIPT'
key Enter
expect 10 8 VGA
expect 15 24 NO SOUND
expect 11 75 51
key Tab
key Space
key Esc
SCRIPT
run second
same_bytes "$work/game/Cannonix.CFG" 'VGA\r\nNO SOUND\r\n51\r\n'

# 3. A damaged file is repaired and an extra line dropped; with a history the
# scoresheet is offered, and "n" goes straight on to the battle.
printf 'svga\r\nnosound\r\n0\r\nextra\r\n' > "$work/game/Cannonix.CFG"
printf 'ZED       \003\000\001\000\031\000\050\000' > "$work/game/Cannonix.Dat"
cp "$work/game/Cannonix.Dat" "$work/history.before"
cat > "$work/third.script" <<'SCRIPT'
key Enter
expect 10 8 EGA
expect 15 24 SOUND
expect 11 75 50
key Enter
type Ann
key Enter
type Bob
key Enter
expect 11 19 Would you like to see the scoresheet?  y/n
key x
key n
state battle_state.txt
key Esc
SCRIPT
run third
same_bytes "$work/game/Cannonix.CFG" 'EGA\r\nSOUND\r\n50\r\n'
cmp -s "$work/game/Cannonix.Dat" "$work/history.before" || fail "the history file was changed"
for setting in video_mode=9 sound_on=-1 game_speed=50; do
  grep -qx "$setting" "$work/game/battle_state.txt" || fail "the repaired settings are not in force ($setting)"
done
echo "front screens: ok"
