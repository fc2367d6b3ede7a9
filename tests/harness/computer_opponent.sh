#!/usr/bin/env bash
# The computer opponent through the whole program: a person at the other end
# of the pipe plays a full set against the computer (the program only ever
# waits for the person on the person's own turns) and both go on file; a
# demonstration plays itself to the end under two names, leaves the history
# as it was and replays exactly from its seed; and the options refuse what
# they do not know.
# Usage: bash computer_opponent.sh <path of cannonix-headless>
set -uo pipefail
game="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
source "$(dirname "${BASH_SOURCE[0]}")/lib/pipe_driver.bash"

# --- a person against the sharp computer -----------------------------------
run_name="person against the computer"
mkdir "$work/play"
start_game "$work/play" --seed 5 --max-seconds 100000 --computer 2 --level sharp
look; send "key Space"
look; send "key Enter"
look; shows "Player One" || fail "no names screen"
send "type Alice"
send "key Enter"
# Player two's field is the computer's: the battle comes next.
look; shows "Men Left:" || fail "the names screen asked for the computer's name"
row_shows 1 "Alice" && row_shows 1 "Marksman" || fail "the names are not in the status panel"
[ "$(state_value computer.1)" = "" ] && [ "$(state_value computer.2)" = "sharp" ] ||
  fail "the state does not tell who the computer is"
[ "$(state_value history_kept)" = "-1" ] || fail "a set against the computer is not to be kept"

turns=0 computer_aimed=0
while ! shows "Do you wish to play another set of 10 games?"; do
  if shows "Do you want to see the players' rankings?"; then
    send "key n"
  elif shows "Another round? y/n"; then
    send "key y"
  elif shows "Press any key"; then
    send "key Space"
  else
    [ "$(state_value current_player)" = "1" ] || fail "the program waits for keys on the computer's turn"
    [ "$(state_value angle.2)" != "75" ] || [ "$(state_value speed.2)" != "300" ] && computer_aimed=$((computer_aimed + 1))
    turns=$((turns + 1))
    [ "$turns" -le 1500 ] || fail "the set does not end"
    send "key Enter"
  fi
  look
done
[ "$(state_value round_number)" = "10" ] || fail "the set ended in round $(state_value round_number)"
[ "$computer_aimed" -gt 0 ] || fail "the computer never aimed"
send "key n"
end_game
[ "$code" -eq 0 ] || fail "the program ended with $code"
[ "$(stat -c %s "$work/play/Cannonix.Dat")" -eq 36 ] || fail "the history does not hold two records"
grep -q "ALICE" "$work/play/Cannonix.Dat" && grep -q "MARKSMAN" "$work/play/Cannonix.Dat" ||
  fail "the players are not on file"
echo "computer opponent, $run_name: ok ($turns turns of the person)"

# --- a demonstration, twice from one seed ----------------------------------
run_name="demonstration"
printf 'key Space\nkey Enter\nstate end.txt\ntext screen.txt\n' > "$work/demo.txt"
for run in 1 2; do
  mkdir "$work/demo$run"
  cp "$work/play/Cannonix.Dat" "$work/demo$run/"
  "$game" --dir "$work/demo$run" --seed 8 --computer both --level easy "$work/demo.txt" 2> "$work/err"
  code=$?
  [ "$code" -eq 0 ] || fail "run $run ended with $code"
done
grep -q "^round_number=10$" "$work/demo1/end.txt" || fail "the demonstration did not play its set out"
! grep -q '[^[:space:]]' "$work/demo1/screen.txt" || fail "the demonstration did not end the program"
grep -q "^history_kept=0$" "$work/demo1/end.txt" || fail "the state does not say the demonstration is not kept"
grep -q "^player_name.1=Recruit 1$" "$work/demo1/end.txt" && grep -q "^player_name.2=Recruit 2$" "$work/demo1/end.txt" ||
  fail "the two computers do not have names of their own: $(grep ^player_name "$work/demo1/end.txt")"
for run in 1 2; do
  cmp -s "$work/play/Cannonix.Dat" "$work/demo$run/Cannonix.Dat" || fail "demonstration $run changed the history"
done
cmp -s "$work/demo1/end.txt" "$work/demo2/end.txt" || fail "one seed played two different demonstrations"
echo "computer opponent, $run_name: ok"

# --- the options ---------------------------------------------------------------
run_name="options"
for bad in "--computer 3" "--computer" "--level hard" "--computer 2 --level"; do
  # shellcheck disable=SC2086
  "$game" --dir "$work" $bad "$work/demo.txt" > /dev/null 2>&1
  code=$?
  [ "$code" -eq 3 ] || fail "'$bad' ended with $code, not 3"
done
printf 'key Space\nstate plain.txt\n' > "$work/plain-script.txt"
"$game" --dir "$work" "$work/plain-script.txt" 2> "$work/err" || fail "a run without the options failed"
[ -s "$work/plain.txt" ] || fail "no state dump without the options"
! grep -q "^computer" "$work/plain.txt" || fail "the state names a computer nobody chose"
echo "computer opponent, $run_name: ok"
