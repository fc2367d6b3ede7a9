#!/usr/bin/env bash
# Online sets measured: cannonix-headless --host and --join through a local
# mosquitto (scripts/online.sh on free ports of 127.0.0.1, stopped by its
# pid), a whole set of two people and one against the computer on each
# side. For each: the wall time of the set, each machine's processor time,
# and the payloads and bytes each sent.
# Usage: bash bench/online_kit.sh [--repeats N] [--headless PATH]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
repeats=3
headless="$root/build/cannonix-headless"
while [ $# -gt 0 ]; do
  case "$1" in
    --repeats) repeats="$2"; shift 2 ;;
    --headless) headless="$2"; shift 2 ;;
    *) echo "online_kit.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
[ -x "$headless" ] || { echo "online_kit.sh: no $headless (build first, or --headless PATH)" >&2; exit 2; }
work="$(mktemp -d)"
broker_pid=""
cleanup() {
  [ -n "$broker_pid" ] && kill "$broker_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
port=$(free_port)
broker_pid=$(bash "$root/scripts/online.sh" --background --port "$port" --ws-port "$(free_port)" --dir "$work/broker")
broker="mqtt://127.0.0.1:$port"

source "$root/tests/hosts_online/whole_set.bash"
write_whole_set "$work/set.txt"

# Seconds of processor time (user + system) of a finished process, from /usr/bin/time's -f "%U %S".
cpu() { awk '{ printf "%.3f", $1 + $2 }' "$1"; }
sent() { sed -n 's/^cannonix-headless: online: \([0-9]*\) payloads, \([0-9]*\) bytes sent$/\1 payloads, \2 bytes/p' "$1"; }

printf '| set | run | wall s | host CPU s | guest CPU s | host sent | guest sent |\n|---|---|---|---|---|---|---|\n'
for kind in people computer_1 computer_2; do
  case "$kind" in
    people) host_extra=(); guest_extra=() ;;
    computer_1) host_extra=(--computer 1 --level fair); guest_extra=() ;;
    computer_2) host_extra=(); guest_extra=(--computer 2 --level sharp) ;;
  esac
  for run in $(seq "$repeats"); do
    rm -rf "$work/h" "$work/g"
    mkdir -p "$work/h" "$work/g"
    start=$(date +%s.%N)
    /usr/bin/time -f "%U %S" -o "$work/h.time" "$headless" --seed 3 --host --broker "$broker" --dir "$work/h" \
      "${host_extra[@]}" "$work/set.txt" > "$work/h.out" 2> "$work/h.err" &
    host_pid=$!
    code=""
    for _ in $(seq 200); do
      code=$(sed -n 's/^match code: //p' "$work/h.out")
      [ -n "$code" ] && break
      sleep 0.05
    done
    /usr/bin/time -f "%U %S" -o "$work/g.time" "$headless" --join "$code" --broker "$broker" --dir "$work/g" \
      "${guest_extra[@]}" "$work/set.txt" > /dev/null 2> "$work/g.err"
    wait "$host_pid"
    end=$(date +%s.%N)
    cmp -s "$work/h/Cannonix.Dat" "$work/g/Cannonix.Dat" || echo "online_kit.sh: the histories differ ($kind)" >&2
    printf '| %s | %d | %.2f | %s | %s | %s | %s |\n' "$kind" "$run" "$(echo "$end - $start" | bc)" \
      "$(cpu "$work/h.time")" "$(cpu "$work/g.time")" "$(sent "$work/h.err")" "$(sent "$work/g.err")"
  done
done
