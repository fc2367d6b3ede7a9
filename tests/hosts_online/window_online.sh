#!/usr/bin/env bash
# An online set between the window (cannonix --host, played by a script on
# the virtual clock under a virtual display) and cannonix-headless --join,
# through a mosquitto of the test's own on 127.0.0.1, stopped by its pid:
# the match code on the window's standard output, and both machines record
# the set one keyboard would have recorded.
# Usage: bash window_online.sh <path of cannonix> <path of cannonix-headless>
set -uo pipefail
game="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
headless="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$root/tests/smoke/lib/xvfb.bash"
command -v mosquitto >/dev/null || [ -x /usr/sbin/mosquitto ] || { echo "SKIP: no mosquitto"; exit 77; }
work="$(mktemp -d)"
broker_pid=""
cleanup() {
  [ -n "$broker_pid" ] && kill "$broker_pid" 2>/dev/null
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
# The code of the line "match code: CODE" a host writes to FILE, waited for up to 20 s.
wait_for_match_code() {
  for _ in $(seq 200); do
    sed -n 's/^match code: //p' "$1" | grep . && return
    sleep 0.1
  done
}
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
start_xvfb

port=$(free_port)
broker_pid=$(bash "$root/scripts/online.sh" --background --port "$port" --ws-port "$(free_port)" --dir "$work/broker") ||
  fail "the broker did not start"

source "$root/tests/hosts_online/whole_set.bash"
write_whole_set "$work/set.txt"
mkdir -p "$work/alone" "$work/window" "$work/guest"
"$headless" --seed 3 --dir "$work/alone" "$work/set.txt" || fail "the set at one keyboard"

SDL_AUDIODRIVER=dummy timeout 120 "$game" --host --broker "mqtt://127.0.0.1:$port" --seed 3 --dir "$work/window" \
  --script "$work/set.txt" --virtual-clock > "$work/window.out" 2> "$work/window.err" &
window_pid=$!
code=$(wait_for_match_code "$work/window.out")
[ -n "$code" ] || fail "no match code from the window: $(cat "$work/window.err")"
timeout 120 "$headless" --join "$code" --broker "mqtt://127.0.0.1:$port" --dir "$work/guest" "$work/set.txt" \
  2> "$work/guest.err" || fail "the guest: $(cat "$work/guest.err")"
wait "$window_pid" || fail "the window: $(cat "$work/window.err")"

cmp -s "$work/alone/Cannonix.Dat" "$work/window/Cannonix.Dat" || fail "the window's history differs"
cmp -s "$work/alone/Cannonix.Dat" "$work/guest/Cannonix.Dat" || fail "the guest's history differs"
echo "ok: the window and the headless guest recorded the set one keyboard would"

# A player who thinks: the window joins, its player 2 starts and waits
# 4.5 s of real time at the battle prompt before Esc. Asleep all that
# while, it would fall silent on the link and the host would count it away.
printf 'key Space\nkey Enter\ntype Alice\nkey Enter\ntype Bob\nkey Enter\nwait 4.5\nkey Esc\n' > "$work/think.txt"
mkdir -p "$work/think_host" "$work/think_window"
timeout 60 "$headless" --seed 3 --host --broker "mqtt://127.0.0.1:$port" --dir "$work/think_host" "$work/think.txt" \
  > "$work/think_host.out" 2> "$work/think_host.err" &
host_pid=$!
code=$(wait_for_match_code "$work/think_host.out")
[ -n "$code" ] || fail "no match code from the headless host: $(cat "$work/think_host.err")"
SDL_AUDIODRIVER=dummy timeout 60 "$game" --join "$code" --broker "mqtt://127.0.0.1:$port" --dir "$work/think_window" \
  --script "$work/think.txt" 2> "$work/think_window.err" || fail "the thinking window: $(cat "$work/think_window.err")"
wait "$host_pid" || fail "the host of the thinking window: $(cat "$work/think_host.err")"
! grep -q "waiting for" "$work/think_host.err" || fail "the host counted the thinking window away: $(cat "$work/think_host.err")"
echo "ok: a window whose player thinks stays there for the other machine"

# A host whose script comes from standard input, still open when its game
# is over (as a driving program keeps it): the guest hears the set's end at
# once, not when that input ends. Each host in turn, the window and the
# headless one.
for host in window headless; do
  mkdir -p "$work/open_$host" "$work/open_${host}_guest"
  options=(--host --broker "mqtt://127.0.0.1:$port" --seed 3 --dir "$work/open_$host")
  if [ "$host" = window ]; then
    host_command=(env SDL_AUDIODRIVER=dummy "$game" "${options[@]}" --virtual-clock --script -)
  else
    host_command=("$headless" "${options[@]}" -)
  fi
  mkfifo "$work/open_$host.in"
  timeout 90 "${host_command[@]}" < "$work/open_$host.in" > "$work/open_$host.out" 2> "$work/open_$host.err" &
  host_pid=$!
  exec {feed}>"$work/open_$host.in"
  cat "$work/set.txt" >&"$feed"
  code=$(wait_for_match_code "$work/open_$host.out")
  [ -n "$code" ] || fail "no match code from the $host host: $(cat "$work/open_$host.err")"
  timeout 40 "$headless" --join "$code" --broker "mqtt://127.0.0.1:$port" --dir "$work/open_${host}_guest" \
    "$work/set.txt" 2> "$work/open_${host}_guest.err" || fail "the guest of the $host host: $(cat "$work/open_${host}_guest.err")"
  kill -0 "$host_pid" 2>/dev/null || fail "the $host host ended before its input did"
  exec {feed}>&-
  wait "$host_pid" || fail "the $host host: $(cat "$work/open_$host.err")"
  cmp -s "$work/alone/Cannonix.Dat" "$work/open_${host}_guest/Cannonix.Dat" || fail "the guest of the $host host: its history differs"
  echo "ok: the guest of a $host host whose input stays open hears the set's end at once"
done
