#!/usr/bin/env bash
# A pad plays the window host: plugged in after the start, it goes through
# the title and the configuration, aims, changes the game speed and fires,
# ends the set with B and answers the last question with B (n), which ends
# the program. Usage: bash sdl_gamepad.sh <path of the pad driver program>
set -uo pipefail
driver="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
source "$(dirname "${BASH_SOURCE[0]}")/lib/xvfb.bash"
work="$(mktemp -d)"
trap '[ -n "${game_pid:-}" ] && kill "$game_pid" 2>/dev/null; stop_xvfb; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; [ -f "$work/state.txt" ] && grep -E '^(angle|speed|men_left|game_speed|player_name)' "$work/state.txt"; exit 1; }
start_xvfb

(cd "$work" && CANNONIX_PAD_STATE="$work/state.txt" SDL_AUDIODRIVER=dummy exec "$driver") & game_pid=$!
for _ in $(seq 600); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$game_pid" 2>/dev/null && fail "the program did not end: B at the last question was not taken as n"
wait "$game_pid"; code=$?
game_pid=""
[ "$code" -eq 0 ] || fail "the program ended with code $code"
[ -f "$work/Cannonix.CFG" ] || fail "A did not accept the configuration"
value() { sed -n "s/^$1=//p" "$work/state.txt"; }
[ "$(value player_name.1)" = Ann ] || fail "the names were not typed"
# Either side may open the set (the window host draws it by lot).
shooter=1
[ "$(value angle.2)" = 72 ] && shooter=2
[ "$(value angle.$shooter)" = 72 ] || fail "the d-pad did not aim"
[ "$(value speed.$shooter)" = 302 ] || fail "the d-pad did not set the speed"
[ "$(value game_speed)" = 51 ] || fail "the right shoulder did not speed the game up"
[ "$(value men_left.$shooter)" -lt 100 ] || fail "A did not fire"
echo "a gamepad played the window host: ok"
