#!/usr/bin/env bash
# The window host measured against the floor (a bare SDL2 window that only
# waits for events), both under one virtual X display in the same run:
# first pixels after exec, idle processor use and wake-ups at the title, the
# names screen and a battle prompt, key press to changed pixels, processor
# use of a flight (game and X server), each flight's length against its pace,
# peak memory, and close to exit. Prints min / median / max over the repeats
# and the game's median as a ratio to the floor's; then the game recording
# its journal (as every run does) against the game with none (--no-replays),
# in the same run: key latency and the flight's processor time, and the
# journal's bytes.
#
# Usage: bash bench/window_kit.sh [--repeats N] [--quick] [--game PATH] [--build DIR] [--keep DIR]
#   --quick      one repeat, short idle spans, few keys, one flight (the CI smoke)
#   --game PATH  the cannonix binary to measure (default: BUILD/cannonix)
#   --keep DIR   leave the raw readings there
# Flight lengths need perf's user probes (package linux-perf, root); without
# them those rows are left out.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
repeats=5
idle=3
keys=20
flights="50,99,1"
game=""
keep=""
while [ $# -gt 0 ]; do
  case "$1" in
    --repeats) repeats="$2"; shift 2 ;;
    --quick) repeats=1; idle=0.5; keys=4; flights="99"; shift ;;
    --game) game="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
build="$(cd "$build" && pwd)"  # the programs start in folders of their own
game="${game:-$build/cannonix}"
probe="$build/bench/window_probe"
floor="$build/bench/floor_window"
for f in "$game" "$probe" "$floor"; do [ -x "$f" ] || { echo "missing $f (build the project first)" >&2; exit 2; }; done
game="$(cd "$(dirname "$game")" && pwd)/$(basename "$game")"

work="$(mktemp -d)"
# The window keeps its own settings under the configuration folder: not the user's.
export XDG_CONFIG_HOME="$work/config"
export XDG_DATA_HOME="$work/data"
display=":$(( 300 + RANDOM % 500 ))"
probes=""
cleanup() {
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "$probes" ] && perf probe -q -d "$group:*" 2>/dev/null
  [ -n "$keep" ] && mkdir -p "$keep" && cp -r "$work"/. "$keep"/
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 & xvfb_pid=$!
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
export DISPLAY="$display" SDL_AUDIODRIVER=dummy

# User probes on the flight: its start, each step and the impact, in a group
# of this run's own (forced: another run may have probes at the same places);
# one on the floor's step too, so that a probe's cost at every step falls on
# both alike.
group="cxbench_$$"
if command -v perf >/dev/null && [ "$(id -u)" -eq 0 ] &&
   perf probe -q -f -x "$game" -a "$group:fire=fire_shell" 2>/dev/null &&
   perf probe -q -f -x "$game" -a "$group:step=advance_shell@src/battle/shell_flight.cpp" 2>/dev/null &&
   perf probe -q -f -x "$game" -a "$group:impact=resolve_impact" 2>/dev/null &&
   perf probe -q -f -x "$floor" -a "$group:floor_step=floor_step" 2>/dev/null; then
  probes=yes
else
  perf probe -q -d "$group:*" 2>/dev/null || true
  echo "(no perf user probes: flight lengths left out)" >&2
fi

# Both programs run under the same recorder, so that its cost (it follows
# every new process's mappings) falls on the floor too.
record() {  # record NAME COMMAND...: readings to NAME, probe hits to probes.NAME
  local name="$1"
  shift
  if [ -n "$probes" ]; then
    # System-wide: a probe hit in the game, a child of the probe, is never lost.
    perf record -q -a -k CLOCK_MONOTONIC -e "$group:*" -o "$work/perf.$name" -- "$@" > "$work/$name" ||
      echo "run $name failed" >&2
    perf script -i "$work/perf.$name" -F time,event 2>/dev/null > "$work/probes.$name"
  else
    "$@" > "$work/$name" || echo "run $name failed" >&2
  fi
}

for run in $(seq "$repeats"); do
  # The floor and the game take turns, so that both see the same machine.
  dir="$work/floor$run"; mkdir -p "$dir"
  record "floor.$run" "$probe" --plan floor --dir "$dir" --xpid "$xvfb_pid" --idle "$idle" --keys "$keys" \
    --flights "$flights" -- "$floor"
  dir="$work/game$run"; mkdir -p "$dir"
  printf 'EGA\r\nSOUND\r\n50\r\n' > "$dir/Cannonix.CFG"
  record "game.$run" "$probe" --plan game --dir "$dir" --xpid "$xvfb_pid" --idle "$idle" --keys "$keys" \
    --flights "$flights" --timeline "$work/timeline.$run" -- "$game" --seed 3 --record "$work/journal.$run.cxr"
  # The same without any journal (--no-replays, no --record): what recording costs.
  dir="$work/unrecorded$run"; mkdir -p "$dir"
  printf 'EGA\r\nSOUND\r\n50\r\n' > "$dir/Cannonix.CFG"
  record "unrecorded.$run" "$probe" --plan game --dir "$dir" --xpid "$xvfb_pid" --idle "$idle" --keys "$keys" \
    --flights "$flights" --timeline "$work/timeline_unrecorded.$run" -- "$game" --seed 3 --no-replays
done

python3 "$root/bench/window_kit_table.py" "$work" "$repeats"
