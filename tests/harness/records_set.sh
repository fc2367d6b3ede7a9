#!/usr/bin/env bash
# A whole set through the full program with a history already on disk: the
# scoresheet offered on the names screen, the set played to round 10 by
# firing at once every turn, the update and re-ranking of the history file
# (checked byte for byte against the set's ratings), the rankings after the
# set, the erasing of a record by name, and the play-again prompt below the
# scoresheet. A file of the player's own named Temp.Dat is left untouched, and
# no scratch file is left behind.
# Usage: bash records_set.sh <path of cannonix-headless>
set -uo pipefail
game="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
source "$(dirname "${BASH_SOURCE[0]}")/lib/pipe_driver.bash"

# records FILE NAME PLAYED WON AVERAGE HIGHEST ...: writes 18-byte records.
records() {
  python3 - "$@" <<'PY' || fail "cannot write $1"
import struct, sys
out, fields = sys.argv[1], sys.argv[2:]
with open(out, "wb") as f:
    for i in range(0, len(fields), 5):
        name, *numbers = fields[i:i + 5]
        f.write(name.encode("cp437")[:10].ljust(10, b" ") + struct.pack("<4h", *map(int, numbers)))
PY
}
same_file() {  # same_file EXPECTED ACTUAL WHAT
  cmp -s "$1" "$2" || { echo "expected:"; od -A d -c "$1"; echo "found:"; od -A d -c "$2"; fail "$3"; }
}

mkdir "$work/play"
records "$work/play/Cannonix.Dat" CAROL 10 5 50 60 ALICE 3 1 25 40 DAVE 2 0 10 10
# A file of the player's own, of a name the game once used for its scratch copy.
printf 'the player keeps this, longer than any new copy of the history' > "$work/play/Temp.Dat"
cp "$work/play/Temp.Dat" "$work/players_own.dat"

start_game "$work/play" --seed 2 --max-seconds 100000

look; shows "Press any key to continue" || fail "no title screen"
send "key Space"
look; shows "Game Configuration" || fail "no configuration screen"
send "key Enter"
look; shows "Player One" || fail "no names screen"
send "type alice"
send "key Enter"
look; shows "Player Two" || fail "no field for player two"
send "type Bob"
send "key Enter"
look; shows "Would you like to see the scoresheet?" || fail "no scoresheet offer with a history on disk"
send "key y"
look
row_shows 5 "   Scoresheet   " || fail "no scoresheet heading on the names screen"
row_shows 13 "  1   CAROL           10      5       50       60" || fail "rank 1 is not CAROL"
row_shows 14 "  2   ALICE            3      1       25       40" || fail "rank 2 is not ALICE"
send "key F10"
look; shows "Men Left:" || fail "no battle screen after the scoresheet"

shots=0 rankings=0
while ! shows "Do you want to see the players' rankings?"; do
  if shows "Another round? y/n"; then
    send "key y"
  elif shows "Press any key"; then
    send "key Space"
  elif shows "Do you wish to play another set of 10 games?"; then
    fail "the set ended without the history update"
  else
    shots=$((shots + 1))
    [ "$shots" -le 1500 ] || fail "the set does not end"
    send "key Enter"
  fi
  look
done
cmp -s "$work/players_own.dat" "$work/play/Temp.Dat" || fail "the player's Temp.Dat was touched by the update"
[ "$(state_value round_number)" = "10" ] || fail "round_number is $(state_value round_number)"
rating_1=$(state_value set_rating.1)
rating_2=$(state_value set_rating.2)
[ -n "$rating_1" ] && [ -n "$rating_2" ] || fail "no set ratings in the state dump"

# The expected history: ALICE's record updated, BOB appended, then ranked.
python3 - "$rating_1" "$rating_2" "$work/expected.dat" <<'PY' || fail "cannot compute the expected history"
import struct, sys
from fractions import Fraction
r1, r2, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
winner = 1 if r1 > r2 else 2
recs = [["CAROL", 10, 5, 50, 60], ["ALICE", 3, 1, 25, 40], ["DAVE", 2, 0, 10, 10]]
alice = recs[1]
total = alice[3] * alice[1] + r1
alice[1] += 1
alice[3] = total // alice[1]
alice[2] += winner == 1
alice[4] = max(alice[4], r1)
recs.append(["BOB", 1, int(winner == 2), r2, r2])
def ext(x):
    # x rounded to a 64-bit significand, halves to even: one extended-precision step.
    if x == 0:
        return x
    m = abs(x)
    e = m.numerator.bit_length() - m.denominator.bit_length()
    if m < Fraction(2) ** e:
        e -= 1
    scaled = m / Fraction(2) ** (e - 63)
    return (1 if x > 0 else -1) * Fraction(round(scaled)) * Fraction(2) ** (e - 63)
def score(r):
    p, w, a, h = map(Fraction, r[1:])
    s = ext(ext(ext(p / 10) + ext(w / 5)) + ext(ext(a + ext(h / 5)) * ext((w + 1) / (p + 1))))
    return round(s)
pairs = [[score(r), n] for n, r in enumerate(recs)]
gap = len(pairs) // 2
while gap > 0:
    for i in range(len(pairs) - gap):
        j = i
        while j >= 0 and pairs[j][0] < pairs[j + gap][0]:
            pairs[j], pairs[j + gap] = pairs[j + gap], pairs[j]
            j -= gap
    gap //= 2
with open(out, "wb") as f:
    for _, n in pairs:
        name, *numbers = recs[n]
        f.write(name.encode().ljust(10) + struct.pack("<4h", *numbers))
PY
same_file "$work/expected.dat" "$work/play/Cannonix.Dat" "the history after the set is not as expected"

send "key y"
look
row_shows 8 "Game Scoresheet" || fail "the statistics heading does not read Game Scoresheet"
shows "ALICE" && shows "BOB" && shows "DAVE" || fail "the rankings do not show every player"

# Erase DAVE through the line editor, typed in lower case with blanks around.
send "key Del"
look; row_shows 23 "Enter the name to delete:" || fail "no deletion prompt"
send "type  dave "
send "key Enter"
look
shows "DAVE" && fail "DAVE is still shown after the erase"
python3 - "$work/expected.dat" <<'PY' || fail "cannot drop DAVE from the expected history"
import sys
data = open(sys.argv[1], "rb").read()
kept = [data[i:i + 18] for i in range(0, len(data), 18) if data[i:i + 10] != b"DAVE      "]
open(sys.argv[1], "wb").write(b"".join(kept))
PY
same_file "$work/expected.dat" "$work/play/Cannonix.Dat" "the history after the erase is not as expected"
send "key F10"
look
row_shows 22 "Do you wish to play another set of 10 games?  y/n" || fail "the play-again prompt is not below the scoresheet"

send "key n"
end_game
[ "$code" -eq 0 ] || fail "the program ended with $code"
cmp -s "$work/players_own.dat" "$work/play/Temp.Dat" || fail "the player's Temp.Dat was touched"
ls "$work/play" | grep -q '\.tmp$' && fail "a scratch file is left behind"
same_file "$work/expected.dat" "$work/play/Cannonix.Dat" "the history changed after the scoresheet"
[ -s "$work/err" ] && fail "messages on standard error"
echo "records set: ok ($shots shots)"
