# A player at the other end of a pipe: starts cannonix-headless reading its
# script from standard input, sends commands, and looks at the screen (and
# the game's state) whenever the program waits for input.
# Source it after setting `game` (the harness binary); it sets `work`.

work="$(mktemp -d)"
pid=""
run_name=""
trap 'exec 3>&- 4<&- 2>/dev/null; [ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

fail() {
  echo "FAIL${run_name:+ ($run_name)}: $*"
  [ -f "$work/screen.txt" ] && cat "$work/screen.txt"
  [ -f "$work/err" ] && cat "$work/err"
  exit 1
}

# start_game DIR OPTIONS...: the program in DIR, its script from our pipe.
start_game() {
  local dir="$1"
  shift
  rm -f "$work/to_game" "$work/from_game"
  mkfifo "$work/to_game" "$work/from_game"
  "$game" --dir "$dir" "$@" - < "$work/to_game" > "$work/from_game" 2> "$work/err" &
  pid=$!
  exec 3> "$work/to_game" 4< "$work/from_game"
  looks=0
}

# end_game: closes the pipe and leaves the program's exit code in `code`.
end_game() {
  exec 3>&-
  wait "$pid"
  code=$?
  pid=""
  exec 4<&-
}

send() { echo "$1" >&3; }

# The screen's text and the game's state as they stand at the next wait for input.
look() {
  looks=$((looks + 1))
  send "text $work/screen.txt"
  send "state $work/state.txt"
  send "echo looked $looks"
  local line
  read -r -t 120 line <&4 || fail "no answer from the program (look $looks)"
  [ "$line" = "looked $looks" ] || fail "unexpected output '$line'"
}
shows() { grep -qF -- "$1" "$work/screen.txt"; }
row_shows() { sed -n "$1p" "$work/screen.txt" | grep -qF -- "$2"; }
state_value() { sed -n "s/^$1=//p" "$work/state.txt"; }
