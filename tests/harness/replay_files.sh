#!/usr/bin/env bash
# --record and --replay through the whole program: a set over a history on
# disk replays in an empty folder to the same screen, state and
# files, never touching the player's own; a replay with no folder leaves
# the one it starts in as it was; unusable replay files get their messages.
# Usage: bash replay_files.sh <path of cannonix-headless>
set -uo pipefail
game="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir "$work/own" "$work/replayed" "$work/elsewhere"
printf 'CAROL     \x0a\x00\x05\x00\x32\x00\x3c\x00' > "$work/own/Cannonix.Dat"
printf '12\r\n0\r\n70\r\n' > "$work/own/Cannonix.CFG"
mkdir "$work/pristine"
cp "$work/own/Cannonix.Dat" "$work/own/Cannonix.CFG" "$work/elsewhere/"
cp "$work/own/Cannonix.Dat" "$work/own/Cannonix.CFG" "$work/pristine/"
# Two people, ten rounds the opener loses at once (angle 10, speed 100),
# the rankings, and no other set.
{
  printf 'key Space\nkey Enter\ntype Alice\nkey Enter\ntype Bob\nkey Enter\nkey n\n'
  for round in 1 2 3 4 5 6 7 8 9 10; do
    for i in $(seq 65); do echo "key Left"; done
    echo "key Down"
    for i in $(seq 200); do echo "key Left"; done
    echo "key Enter"
    [ "$round" -lt 10 ] && echo "key y"
  done
  printf 'key y\nkey F10\nkey n\ntext end.txt\nstate end.state\n'
} > "$work/script"

(cd "$work/own" && "$game" --seed 4 --record ../set.cxr ../script) > "$work/out" 2>&1 ||
  { cat "$work/out"; fail "recording: exit code $?"; }
[ -s "$work/set.cxr" ] || fail "no replay written"
cmp -s "$work/own/Cannonix.Dat" "$work/pristine/Cannonix.Dat" && fail "the set did not change the history"

# A --computer given is overruled: the replay's settings are the recording's.
"$game" --computer both --replay "$work/set.cxr" --dir "$work/replayed" "$work/script" > "$work/out" 2>&1 ||
  { cat "$work/out"; fail "replay: exit code $?"; }
for file in end.txt end.state Cannonix.Dat Cannonix.CFG; do
  cmp -s "$work/own/$file" "$work/replayed/$file" || fail "the replay's $file differs"
done

# Without --dir the game's files are a scratch copy; the script's go here.
(cd "$work/elsewhere" && "$game" --replay ../set.cxr ../script) > "$work/out" 2>&1 ||
  { cat "$work/out"; fail "replay without a folder: exit code $?"; }
cmp -s "$work/elsewhere/end.state" "$work/own/end.state" || fail "the script's files did not land where it started"
for file in Cannonix.Dat Cannonix.CFG; do
  cmp -s "$work/elsewhere/$file" "$work/pristine/$file" || fail "the replay changed the player's own $file"
done

# Clicks and holds on the battle's panel: the battle reads the pointer while
# it waits, so a click is taken at a reading, not when input is asked for;
# the replay's checks must still come at the recording's moments.
mkdir "$work/clicks" "$work/clicks_replayed"
printf '%s\n' 'key Space' 'key Enter' 'type Ann' 'key Enter' 'type Bob' 'key Enter' \
  'click 2 16' 'state a.state' 'key Right' 'state b.state' 'hold 2 16 1 5' 'state c.state' 'key Esc' > "$work/clicks.script"
(cd "$work/clicks" && "$game" --seed 4 --record ../clicks.cxr ../clicks.script) > "$work/out" 2>&1 ||
  { cat "$work/out"; fail "recording the clicks: exit code $?"; }
(cd "$work/clicks_replayed" && "$game" --replay ../clicks.cxr ../clicks.script) > "$work/out" 2>&1 ||
  { cat "$work/out"; fail "replaying the clicks: exit code $?"; }
for file in a.state b.state c.state; do
  cmp -s "$work/clicks/$file" "$work/clicks_replayed/$file" || fail "after the clicks the replay's $file differs"
done

# Files that are no replay, or not whole.
size=$(stat -c %s "$work/set.cxr")
head -c $((size - 1)) "$work/set.cxr" > "$work/cut.cxr"
python3 - "$work/set.cxr" "$work/flipped.cxr" "$work/newer.cxr" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
flipped = bytearray(data); flipped[40] ^= 0x01
open(sys.argv[2], "wb").write(flipped)
newer = bytearray(data); newer[8] = 9
open(sys.argv[3], "wb").write(newer)
PY
echo "key Space" > "$work/not_a_replay.cxr"
check() {  # check EXPECTED_CODE MESSAGE ARGS...
  local expected="$1" message="$2"
  shift 2
  "$game" "$@" > "$work/out" 2>&1
  local code=$?
  [ "$code" -eq "$expected" ] || { cat "$work/out"; fail "$* gave exit code $code, not $expected"; }
  grep -qF -- "$message" "$work/out" || { cat "$work/out"; fail "$*: no \"$message\""; }
}
check 4 "missing.cxr: cannot be read: No such file or directory" --replay "$work/missing.cxr" "$work/script"
check 4 "not_a_replay.cxr: not a Cannonix replay" --replay "$work/not_a_replay.cxr" "$work/script"
check 4 "cut.cxr: truncated: $((size - 1)) of its $size bytes" --replay "$work/cut.cxr" "$work/script"
check 4 "flipped.cxr: corrupt: its checksum does not match its bytes" --replay "$work/flipped.cxr" "$work/script"
check 4 "newer.cxr: made by a newer Cannonix: replay format 9, this one reads up to 1" --replay "$work/newer.cxr" "$work/script"
check 4 "$work/own: a replay needs an empty folder" --replay "$work/set.cxr" --dir "$work/own" "$work/script"
check 3 "$work/no/such/folder.cxr: cannot be written" --record "$work/no/such/folder.cxr" "$work/script"
check 3 "--record and --replay do not go together" --record "$work/x.cxr" --replay "$work/set.cxr" "$work/script"
echo "replay files: pass"
