#!/usr/bin/env bash
# Many online matches at once through one local mosquitto: N pairs of a host
# and a guest, started together, each client under a time limit; the host's
# line `match code: CODE` on standard output gives the guest its code. Prints
# a table of what the pairs did and what the broker and the clients cost
# (processor time and peak memory, from /proc and /usr/bin/time).
#
# Usage: bash bench/online_load.sh [--pairs N] [--time-limit S] [--messages M]
#                                  [--headless PATH | --host-cmd TEMPLATE --guest-cmd TEMPLATE]
#                                  [--out FILE] [--keep DIR] [--smoke]
#   --pairs N        matches at once (default 200, 400 clients)
#   --time-limit S   seconds for the whole run; a client still going then is ended (default 300)
#   --messages M     messages each way for the stand-in pair (default 300)
#   --headless PATH  the game's pair: PATH --host and PATH --join, each playing
#                    the whole set of tests/hosts_online/whole_set.bash (seed 3)
#   --host-cmd, --guest-cmd   the commands of a pair, run by bash -c, with
#                    {broker} (mqtt://127.0.0.1:PORT), {address}, {port}, {pair} (1..N),
#                    {dir} (an empty folder of the client's own) and, for the guest, {code}.
#                    Each prints `digest ...` lines; a pair agrees when both print the same ones.
#                    Default: the stand-in pair below, made of mosquitto_pub and mosquitto_sub.
#   --out FILE       the table also into FILE
#   --keep DIR       every client's output and figures into DIR
#   --smoke          2 pairs, 50 messages: that the kit works
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
self="$root/bench/online_load.sh"

# The stand-in pair: the host sends M messages, the guest echoes each, both
# over QoS 1 and persistent sessions (so nothing is lost between one client
# and the next); each prints a digest of what it received.
stand_in_topic() { echo "load/$1"; }
if [ "${1:-}" = stand-in-host ]; then
  address="$2" port="$3" messages="$4"
  code=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
  t=$(stand_in_topic "$code")
  broker=(-h "$address" -p "$port" -q 1)
  # The session and its subscription exist before the guest can answer.
  mosquitto_sub "${broker[@]}" -c -i "h-$code" -t "$t/g2h" -E
  echo "match code: $code"
  ready=$(mosquitto_sub "${broker[@]}" -c -i "h-$code" -t "$t/g2h" -C 1 -W 120)
  [ "$ready" = ready ] || { echo "stand-in host: the guest said '$ready'" >&2; exit 1; }
  mosquitto_sub "${broker[@]}" -c -i "h-$code" -t "$t/g2h" -C "$messages" -W 120 >"$5/got" &
  echoes=$!
  seq "$messages" | sed 's/^/move /' | mosquitto_pub "${broker[@]}" -i "hp-$code" -t "$t/h2g" -l
  wait "$echoes"
  echo "digest $(sha256sum <"$5/got" | cut -c1-32)"
  exit 0
fi
if [ "${1:-}" = stand-in-guest ]; then
  address="$2" port="$3" code="$4" messages="$5"
  t=$(stand_in_topic "$code")
  broker=(-h "$address" -p "$port" -q 1)
  mosquitto_sub "${broker[@]}" -c -i "g-$code" -t "$t/h2g" -E
  mosquitto_pub "${broker[@]}" -i "gp-$code" -t "$t/g2h" -m ready
  mosquitto_sub "${broker[@]}" -c -i "g-$code" -t "$t/h2g" -C "$messages" -W 120 | tee "$6/got" |
    mosquitto_pub "${broker[@]}" -i "gp-$code" -t "$t/g2h" -l
  echo "digest $(sha256sum <"$6/got" | cut -c1-32)"
  exit 0
fi

pairs=200
limit=300
messages=300
host_cmd=""
guest_cmd=""
headless=""
out=""
keep=""
while [ $# -gt 0 ]; do
  case "$1" in
    --pairs) pairs="$2"; shift 2 ;;
    --time-limit) limit="$2"; shift 2 ;;
    --messages) messages="$2"; shift 2 ;;
    --host-cmd) host_cmd="$2"; shift 2 ;;
    --guest-cmd) guest_cmd="$2"; shift 2 ;;
    --headless) headless="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    --smoke) pairs=2; messages=50; limit=60; shift ;;
    *) echo "online_load.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
for number in "$pairs" "$limit" "$messages"; do
  [[ "$number" =~ ^[1-9][0-9]*$ ]] || { echo "online_load.sh: not a count: $number" >&2; exit 2; }
done
if { [ -n "$host_cmd" ] && [ -z "$guest_cmd" ]; } || { [ -z "$host_cmd" ] && [ -n "$guest_cmd" ]; }; then
  echo "online_load.sh: --host-cmd and --guest-cmd go together" >&2
  exit 2
fi
if [ -n "$headless" ]; then
  [ -z "$host_cmd" ] || { echo "online_load.sh: --headless or --host-cmd, not both" >&2; exit 2; }
  [ -x "$headless" ] || { echo "online_load.sh: no $headless" >&2; exit 2; }
  headless="$(cd "$(dirname "$headless")" && pwd)/$(basename "$headless")"
  source "$root/tests/hosts_online/whole_set.bash"
  set_file="$(mktemp "${TMPDIR:-/tmp}/cxload-set.XXXXXX")"
  write_whole_set "$set_file"
  host_cmd="'$headless' --seed 3 --dir {dir} --broker {broker} --host '$set_file'"
  guest_cmd="'$headless' --dir {dir} --broker {broker} --join {code} '$set_file'"
fi
[ -n "$host_cmd" ] || host_cmd="bash '$self' stand-in-host {address} {port} $messages {dir}"
[ -n "$guest_cmd" ] || guest_cmd="bash '$self' stand-in-guest {address} {port} {code} $messages {dir}"
command -v mosquitto_pub >/dev/null && [ -x /usr/bin/time ] ||
  bash "$root/scripts/install-deps.sh" mosquitto-clients time >&2

work="$(mktemp -d "${TMPDIR:-/tmp}/cxload.XXXXXX")"
broker_pid=""
cleanup() {
  local status=$?
  set +e
  # Each client runs under its own `timeout`, which passes a TERM on to it.
  local pid
  for pid in $(cat "$work"/pair*/*.pid 2>/dev/null); do kill -TERM "$pid" 2>/dev/null; done
  wait
  if [ -n "$broker_pid" ]; then
    kill -TERM "$broker_pid" 2>/dev/null
    for _ in $(seq 50); do kill -0 "$broker_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$broker_pid" 2>/dev/null
  fi
  if [ -n "$keep" ]; then
    mkdir -p "$keep" && cp -r "$work"/. "$keep"/
  fi
  rm -rf "$work"
  [ -n "${set_file:-}" ] && rm -f "$set_file"
  return "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# 400 clients and their connections: as many files as the machine lets us.
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
address=127.0.0.1
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
for _ in 1 2 3; do
  port=$(free_port)
  ws_port=$(free_port)
  if broker_pid=$(bash "$root/scripts/online.sh" --background --address "$address" --port "$port" \
    --ws-port "$ws_port" --dir "$work/broker" 2>"$work/broker.err" | tail -n 1); then
    break
  fi
  broker_pid=""
done
[ -n "$broker_pid" ] || { cat "$work/broker.err" >&2; exit 1; }

# Processor time (user + system, in clock ticks) of a process so far.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

fill() {
  local text="$1" dir="$2" pair="$3" code="${4:-}"
  text="${text//\{broker\}/mqtt://$address:$port}"
  text="${text//\{address\}/$address}"
  text="${text//\{port\}/$port}"
  text="${text//\{pair\}/$pair}"
  text="${text//\{dir\}/$dir}"
  text="${text//\{code\}/$code}"
  printf '%s' "$text"
}

# One pair: the host, its code read from its output as it comes (no polling),
# then the guest. Each client's figures go to ROLE.time, its status to ROLE.status.
deadline=$((SECONDS + limit))
run_pair() {
  local pair="$1" dir="$work/pair$1"
  mkdir -p "$dir/host" "$dir/guest"
  mkfifo "$dir/host.fifo"
  (
    left=$((deadline - SECONDS))
    timeout -k 5 "$left" /usr/bin/time -f '%e %U %S %M' -o "$dir/host.time" \
      bash -c "$(fill "$host_cmd" "$dir/host" "$pair")" >"$dir/host.fifo" 2>"$dir/host.err" &
    echo $! >"$dir/host.pid"
    wait $!
    echo $? >"$dir/host.status"
  ) &
  local code="" line
  exec {from}<"$dir/host.fifo"
  while IFS= read -r -t "$((deadline - SECONDS > 0 ? deadline - SECONDS : 1))" line <&"$from"; do
    echo "$line" >>"$dir/host.out"
    if [[ "$line" =~ ^match\ code:\ ([^ ]+)$ ]]; then
      code="${BASH_REMATCH[1]}"
      break
    fi
  done
  # The rest of the host's output, so that it never blocks on a full pipe.
  cat <&"$from" >>"$dir/host.out" &
  exec {from}<&-
  if [ -n "$code" ]; then
    timeout -k 5 "$((deadline - SECONDS > 0 ? deadline - SECONDS : 1))" /usr/bin/time -f '%e %U %S %M' \
      -o "$dir/guest.time" bash -c "$(fill "$guest_cmd" "$dir/guest" "$pair" "$code")" \
      >"$dir/guest.out" 2>"$dir/guest.err" &
    echo $! >"$dir/guest.pid"
    wait $! && echo 0 >"$dir/guest.status" || echo $? >"$dir/guest.status"
  else
    echo "no match code" >"$dir/guest.status"
  fi
  wait
}

start_ticks=$(ticks "$broker_pid")
start=$(date +%s.%N)
runners=()
for pair in $(seq "$pairs"); do
  run_pair "$pair" &
  runners+=($!)
done
for pid in "${runners[@]}"; do wait "$pid" || true; done
wall=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
broker_cpu=$(awk -v t="$(($(ticks "$broker_pid") - start_ticks))" -v hz="$hz" 'BEGIN { printf "%.2f", t / hz }')
broker_peak=$(awk '/^VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$broker_pid/status")

finished=0
agreed=0
for pair in $(seq "$pairs"); do
  dir="$work/pair$pair"
  if [ "$(cat "$dir/host.status" 2>/dev/null)" = 0 ] && [ "$(cat "$dir/guest.status" 2>/dev/null)" = 0 ]; then
    finished=$((finished + 1))
    host_digests=$(grep '^digest' "$dir/host.out" || true)
    guest_digests=$(grep '^digest' "$dir/guest.out" || true)
    [ -n "$host_digests" ] && [ "$host_digests" = "$guest_digests" ] && agreed=$((agreed + 1))
  fi
done
# Every client's "wall user system peak-KB", the last line of its time file.
clients=$(for f in "$work"/pair*/*.time; do tail -n 1 "$f"; done | grep -E '^[0-9.]+ [0-9.]+ [0-9.]+ [0-9]+$' || true)
client_figures=$(echo "$clients" | awk '
  NF == 4 { n++; cpu[n] = $2 + $3; total += $2 + $3; if ($4 > peak) peak = $4; if ($1 > slowest) slowest = $1 }
  END {
    if (n == 0) { print "0 0 0 0 0 0"; exit }
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (cpu[j] < cpu[i]) { t = cpu[i]; cpu[i] = cpu[j]; cpu[j] = t }
    printf "%d %.2f %.3f %.3f %.1f %.1f\n", n, total, cpu[int((n + 1) / 2)], cpu[n], peak / 1024, slowest
  }')
read -r measured total median most peak slowest <<<"$client_figures"

table=$(
  echo "| online load: $pairs pairs, $((pairs * 2)) clients, one mosquitto | |"
  echo "|---|---|"
  echo "| pairs that finished / with equal digests | $finished / $agreed |"
  echo "| wall time, all pairs (s) | $wall |"
  echo "| slowest client (s) | $slowest |"
  echo "| broker CPU (s) / share of the wall time | $broker_cpu / $(awk -v c="$broker_cpu" -v w="$wall" 'BEGIN { printf "%.0f%%", 100 * c / w }') |"
  echo "| broker peak RSS (MB) | $broker_peak |"
  echo "| clients measured | $measured |"
  echo "| clients' CPU, all (s) | $total |"
  echo "| a client's CPU, median / most (s) | $median / $most |"
  echo "| a client's peak RSS, most (MB) | $peak |"
)
echo "$table"
[ -n "$out" ] && echo "$table" >"$out"
[ "$agreed" -eq "$pairs" ] || { echo "online_load.sh: $((pairs - agreed)) of $pairs pairs did not finish in agreement" >&2; exit 1; }
