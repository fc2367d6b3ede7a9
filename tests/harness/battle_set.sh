#!/usr/bin/env bash
# Plays one whole set of 10 rounds through the full program, from the title
# screen to the play-again prompt, without aiming: every turn fires at once,
# so each shot costs the shooter men until one side has none left. A driver
# looks at the screen at every wait for input and answers what it shows.
# Once in EGA mode with a mouse, once in VGA mode with the keyboard alone.
# Usage: bash battle_set.sh <path of cannonix-headless>
set -uo pipefail
game="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
source "$(dirname "${BASH_SOURCE[0]}")/lib/pipe_driver.bash"

play_a_set() {  # play_a_set NAME VIDEO(EGA|VGA) [OPTIONS...]
  run_name="$1"
  local video="$2"
  shift 2
  rm -rf "$work/play" "$work/screen.txt" "$work/final.txt"
  mkdir "$work/play"
  start_game "$work/play" --seed 11 --max-seconds 100000 "$@"

  look; shows "Press any key to continue" || fail "no title screen"
  send "key Space"
  look; shows "Game Configuration" || fail "no configuration screen"
  [ "$video" = "VGA" ] && send "key Space"  # the video mode is highlighted first
  send "key Enter"
  look; shows "Player One" || fail "no names screen"
  send "type Alice"
  send "key Enter"
  look; shows "Player Two" || fail "no field for player two"
  send "type Bob"
  send "key Enter"
  look; shows "Men Left:" || fail "no battle screen after the names"
  row_shows 1 "Alice" && row_shows 1 "Bob" || fail "the names are not in the status panel"
  if [ "$#" -gt 0 ]; then
    row_shows 4 "Mouse not active" || fail "the panel does not show the missing mouse"
  else
    row_shows 4 "Mouse is  Active" || fail "the panel does not show the mouse"
  fi

  shots=0 defeats=0 another_round=0 rankings=0
  while ! shows "Do you wish to play another set of 10 games?"; do
    if shows "Do you want to see the players' rankings?"; then
      rankings=$((rankings + 1))
      send "key n"
    elif shows "Another round? y/n"; then
      another_round=$((another_round + 1))
      send "key y"
    elif shows "Press any key"; then
      defeats=$((defeats + 1))
      send "key Space"
    else
      shots=$((shots + 1))
      [ "$shots" -le 1500 ] || fail "the set does not end"
      send "key Enter"
    fi
    look
  done

  row_shows 20 "Do you wish to play another set of 10 games?  y/n" || fail "the prompt is not on row 20"
  shows "Final Rating" || fail "no final rating before the prompt"
  [ "$another_round" -eq 9 ] || fail "'Another round?' was asked $another_round times, not 9"
  [ "$rankings" -eq 1 ] || fail "the rankings question came $rankings times"
  send "state $work/state.txt"
  send "echo state"
  read -r -t 120 line <&4 && [ "$line" = "state" ] || fail "no state dump"
  [ "$(state_value video_mode)" = "$([ "$video" = VGA ] && echo 12 || echo 9)" ] || fail "not in $video mode"
  [ "$(state_value set_number)" = "1" ] || fail "set_number is $(state_value set_number)"
  [ "$(state_value round_number)" = "10" ] || fail "round_number is $(state_value round_number)"
  local won=$(( $(state_value rounds_won.1) + $(state_value rounds_won.2) ))
  [ "$won" -eq 10 ] || fail "$won rounds won in a set of 10"

  # "n" ends the program: the last dump is taken after the shutdown.
  send "key n"
  send "text $work/final.txt"
  end_game
  [ "$code" -eq 0 ] || fail "the program ended with $code"
  [ -f "$work/final.txt" ] || fail "no screen dump after the answer n"
  ! grep -q '[^[:space:]]' "$work/final.txt" || fail "the screen is not empty after the answer n"
  [ "$(stat -c %s "$work/play/Cannonix.Dat")" -eq 36 ] || fail "the history file does not hold two records"
  grep -q "ALICE" "$work/play/Cannonix.Dat" && grep -q "BOB" "$work/play/Cannonix.Dat" || fail "the players are not on file"
  echo "battle set, $run_name: ok ($shots shots, $defeats defeats)"
}

play_a_set "EGA with a mouse" EGA
play_a_set "VGA without a mouse" VGA --no-mouse
