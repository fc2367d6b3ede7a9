#!/usr/bin/env bash
# A key's way to the other machine's pixels: two cannonix windows under one
# virtual X display, one --host and one --join, through a mosquitto of this
# run's own on 127.0.0.1 (scripts/online.sh on free ports, stopped by its
# pid). window_probe --plan pair types both names and, at the battle prompt,
# reads both programs' processor use while nobody types, then times Right /
# Left from the window whose move it is to the first changed pixels of that
# window (local) and of the other (remote). Prints each run's min / median /
# max of both and the difference of the medians, and the medians over the
# runs.
#
# Usage: bash bench/online_latency.sh [--repeats N] [--keys N] [--idle S] [--quick] [--game PATH] [--build DIR]
#                                     [--keep DIR]
#   --quick      one run of a few keys, a short idle span (the CI smoke)
#   --game PATH  the cannonix binary to measure (default: BUILD/cannonix)
#   --keep DIR   leave the raw readings there
# Without Xvfb, mosquitto or a game built with online play it says so and
# ends with 0.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
repeats=3
keys=40
idle=3
game=""
keep=""
while [ $# -gt 0 ]; do
  case "$1" in
    --repeats) repeats="$2"; shift 2 ;;
    --keys) keys="$2"; shift 2 ;;
    --idle) idle="$2"; shift 2 ;;
    --quick) repeats=1; keys=6; idle=0.5; shift ;;
    --game) game="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    *) echo "online_latency.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
skip() { echo "online_latency.sh: skipped: $*"; exit 0; }
command -v Xvfb >/dev/null || skip "no Xvfb"
command -v mosquitto >/dev/null || [ -x /usr/sbin/mosquitto ] || skip "no mosquitto"
build="$(cd "$build" && pwd)"
game="${game:-$build/cannonix}"
probe="$build/bench/window_probe"
for f in "$game" "$probe"; do [ -x "$f" ] || { echo "online_latency.sh: missing $f (build first)" >&2; exit 2; }; done
game="$(cd "$(dirname "$game")" && pwd)/$(basename "$game")"
"$game" --help 2>&1 | grep -q -- '--host' || skip "$game is built without online play"

source "$root/tests/smoke/lib/xvfb.bash"
work="$(mktemp -d)"
broker_pid=""
cleanup() {
  [ -n "$broker_pid" ] && kill "$broker_pid" 2>/dev/null
  stop_xvfb
  [ -n "$keep" ] && mkdir -p "$keep" && cp -r "$work"/. "$keep"/
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
port=$(free_port)
broker_pid=$(bash "$root/scripts/online.sh" --background --port "$port" --ws-port "$(free_port)" --dir "$work/broker")
broker="mqtt://127.0.0.1:$port"

# Room for two windows of 640 x 480 side by side; the windows keep their
# settings in the display's scratch folder, not the user's.
start_xvfb 1400x600
export SDL_AUDIODRIVER=dummy

for run in $(seq "$repeats"); do
  mkdir -p "$work/host$run" "$work/guest$run"
  printf 'EGA\r\nSOUND\r\n50\r\n' > "$work/host$run/Cannonix.CFG"
  # The probe ends both programs; should it itself be stopped, they lose their display at the end.
  timeout 300 "$probe" --plan pair --dir "$work/host$run" --guest-dir "$work/guest$run" --keys "$keys" \
    --idle "$idle" --timeline "$work/timeline.$run" -- \
    "$game" --scale 1 --no-replays --seed 3 --host --broker "$broker" -- \
    "$game" --scale 1 --no-replays --join '{code}' --broker "$broker" > "$work/run.$run" ||
    { echo "online_latency.sh: run $run failed" >&2; exit 1; }
done

printf '| run | keys | local min / median / max ms | remote min / median / max ms | remote - local, medians ms |'
printf ' idle CPU %%, wake-ups/s: mover | follower |\n|---|---|---|---|---|---|---|\n'
for run in $(seq "$repeats"); do
  awk -v run="$run" '{ v[$1] = $2 }
    END { printf "| %d | %d | %.1f / %.1f / %.1f | %.1f / %.1f / %.1f | %.1f | %.2f, %.0f | %.2f, %.0f |\n", run,
          v["keys_seen"], v["local_min_ms"], v["local_median_ms"], v["local_max_ms"],
          v["remote_min_ms"], v["remote_median_ms"], v["remote_max_ms"], v["remote_more_ms"],
          v["idle_own_cpu_pct"], v["idle_own_wakeups"], v["idle_other_cpu_pct"], v["idle_other_wakeups"] }' \
    "$work/run.$run"
done
# The median over the runs of each run's figure.
for name in local_median_ms remote_median_ms remote_more_ms idle_own_cpu_pct idle_other_cpu_pct; do
  sed -n "s/^$name //p" "$work"/run.* | sort -g | awk -v name="$name" '{ v[NR] = $1 }
    END { printf "%s over %d runs: %.2f\n", name, NR, v[int((NR + 1) / 2)] }'
done
