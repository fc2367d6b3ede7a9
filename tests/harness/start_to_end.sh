#!/usr/bin/env bash
# The whole program under the headless host: title screen, any key, the
# configuration screen, Esc; the program must end cleanly with the light
# grey, empty text screen. Usage: bash start_to_end.sh <path of cannonix-headless>
set -uo pipefail
game="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cat > "$work/script" <<'SCRIPT'
# title screen
expect 20 47 Press any key to continue
screen title.png
key Space
# configuration screen
expect 3 27 Cannonix Game Configuration
key Esc
# left for the end: the screen shut_down leaves
text final.txt
colors final_colors.txt
state final_state.txt
SCRIPT

(cd "$work" && "$game" --max-seconds 60 script) > "$work/out" 2>&1
code=$?
[ "$code" -eq 0 ] || { cat "$work/out"; fail "exit code $code"; }

[ -s "$work/title.png" ] || fail "no title picture"
[ "$(head -c 8 "$work/title.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "title.png is not a PNG"

[ "$(wc -l < "$work/final.txt")" -eq 25 ] || fail "the final text dump does not have 25 rows"
if grep -q '[^ ]' "$work/final.txt"; then fail "the final screen is not empty"; fi
# Light grey on black in every cell.
if grep -qv '^\(70\)\{80\}$' "$work/final_colors.txt"; then fail "the final screen is not light grey on black"; fi
[ -s "$work/final_state.txt" ] || fail "no state dump"
echo "start to end: ok"
