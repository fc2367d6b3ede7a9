#!/usr/bin/env bash
# The harness's own contract: exit codes, options, and a program driving the
# game through a pipe, reading each answer before sending the next command.
# Usage: bash script_protocol.sh <path of cannonix-headless>
set -uo pipefail
game="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null' EXIT
fail() { echo "FAIL: $*"; exit 1; }

run() {  # run EXPECTED_CODE SCRIPT_TEXT [OPTIONS...]
  local expected="$1" text="$2"
  shift 2
  printf '%s\n' "$text" > "$work/s"
  (cd "$work" && "$game" "$@" s) > "$work/out" 2> "$work/err"
  local code=$?
  [ "$code" -eq "$expected" ] || { cat "$work/out" "$work/err"; fail "exit $code, wanted $expected for: $text"; }
}

# A used-up script ends the program with 0; a failed expect with 1, naming its line.
run 0 "key Space"
run 1 "$(printf '# comment\nexpect 1 1 Not there')"
grep -q "script line 2" "$work/err" || fail "the failed expect does not name its line"
# Passing the time limit, also by a scripted wait, ends with 2.
run 2 "wait 30" --max-seconds 20
grep -q "virtual time" "$work/err" || fail "no message for the time limit"
# A malformed script and unknown options are refused before the program runs.
run 3 "press Enter"
run 3 "" --bogus
# Also a fault on the last line of a long script, though the file is read
# as the program goes: nothing runs, the message names the line.
run 3 "$(printf 'echo ran\n'; for _ in $(seq 500); do printf 'key Space\n'; done; printf 'press Enter\n')"
grep -q "script line 502" "$work/err" || fail "the late fault does not name its line"
! grep -q "ran" "$work/out" || fail "the script ran before its fault was found"

# --dir, --clock and --seed: files land in DIR, the clock starts as given.
mkdir -p "$work/game"
run 0 "$(printf 'echo hello there\nstate st.txt')" --dir "$work/game" --clock "2031-07-04 23:59:59" --seed 7 --no-mouse
grep -qx "hello there" "$work/out" || fail "echo did not write its text"
[ -s "$work/game/st.txt" ] || fail "state did not land in --dir"

# Two runs with the same seed see the same program.
run 0 "$(printf 'key Space\nstate a.txt')" --seed 5
run 0 "$(printf 'key Space\nstate b.txt')" --seed 5
cmp -s "$work/a.txt" "$work/b.txt" || fail "the same seed gave different states"

# Through a pipe: each output is complete before the next command is read.
mkfifo "$work/to_game" "$work/from_game"
(cd "$work" && exec "$game" - < to_game > from_game 2> pipe_err) & pid=$!
exec 3> "$work/to_game" 4< "$work/from_game"
echo "text t1.txt" >&3
echo "echo first" >&3
read -r -t 20 line <&4 || fail "no answer through the pipe"
[ "$line" = "first" ] || fail "pipe answered '$line'"
grep -q "Press any key" "$work/t1.txt" || fail "the text dump was not complete when echo answered"
echo "key Space" >&3
echo "text t2.txt" >&3
echo "echo second" >&3
read -r -t 20 line <&4 || fail "no second answer"
grep -q "Cannonix Game Configuration" "$work/t2.txt" || fail "the key did not reach the program"
echo "key Esc" >&3
# Commands after the end still run, up to the end of the input.
echo "text t3.txt" >&3
echo "echo after the end" >&3
read -r -t 20 line <&4 || fail "no answer after the end"
[ "$line" = "after the end" ] || fail "after the end the pipe answered '$line'"
exec 3>&-
wait "$pid"; code=$?
pid=""
[ "$code" -eq 0 ] || { cat "$work/pipe_err"; fail "piped run ended with $code"; }
if grep -q '[^ ]' "$work/t3.txt"; then fail "the screen after the end is not empty"; fi
echo "script protocol: ok"
