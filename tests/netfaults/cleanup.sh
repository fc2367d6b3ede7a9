#!/usr/bin/env bash
# Whatever way a test ends (it passes, fails, is interrupted by Ctrl-C or
# terminated), nothing of its network is left: no namespace, no process, no
# temporary folder. What a test killed outright leaves (no trap runs then)
# the next run's setup removes. The endings run at once, which also shows
# that runs at once do not collide.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/net.sh"
nf_require
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A test with everything running: the broker, a delay, a loss, a partition
# still healing, a player's process. It writes what it made, then ends as told.
cat >"$work/child.sh" <<'CHILD'
set -euo pipefail
source "$1/net.sh"
ending="$2" out="$3"
nf_setup p1 p2
nf_broker_start
nf_delay p1 20 5
nf_loss p2 1
nf_partition p2 60
nf_spawn p1 /dev/null mosquitto_sub -h "$NF_BROKER_IP" -p "$NF_BROKER_PORT" -c -i "s-$NF_RUN" -q 1 -t t
{ echo "run $NF_RUN"; echo "dir $NF_DIR"; nf_pids | sed 's/^/pid /'; } >"$out.tmp"
mv "$out.tmp" "$out"
case "$ending" in
  pass) exit 0 ;;
  fail) false ;;
  *) nf_sleep 30 ;;
esac
CHILD

endings=(pass fail interrupt terminate killed)
declare -A pid=()
# With job control each test is a process group of its own, started with
# SIGINT not ignored, as a test started from a terminal is.
set -m
for ending in "${endings[@]}"; do
  bash "$work/child.sh" "$here" "$ending" "$work/$ending.made" >"$work/$ending.log" 2>&1 &
  pid[$ending]=$!
done
set +m
for ending in "${endings[@]}"; do
  nf_wait_for 30 test -f "$work/$ending.made" || nf_die "$ending: the network was not made ($(cat "$work/$ending.log"))"
done
kill -INT -- "-${pid[interrupt]}" # Ctrl-C: the whole process group
kill -TERM "${pid[terminate]}"
kill -KILL -- "-${pid[killed]}"
nf_wait_for 10 nf_gone "${pid[killed]}" || nf_die "the killed test is still there"
nf_sweep_stale # as the next run's nf_setup does

declare -A want=([pass]=0 [fail]=1 [interrupt]=130 [terminate]=143 [killed]=137)
failed=0
for ending in "${endings[@]}"; do
  code=0
  nf_wait_for 20 nf_gone "${pid[$ending]}" || { echo "$ending: the test did not end"; failed=1; continue; }
  wait "${pid[$ending]}" || code=$?
  run=$(sed -n 's/^run //p' "$work/$ending.made")
  dir=$(sed -n 's/^dir //p' "$work/$ending.made")
  pids=$(sed -n 's/^pid //p' "$work/$ending.made")
  left=""
  # A process signalled by the cleanup may take a moment to go.
  for p in $pids; do
    nf_wait_for 5 nf_gone "$p" || left+=" $p:$(tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null || true)"
  done
  namespaces=$(ip netns list | grep -c -- "cxnf-$run-" || true)
  echo "$ending: exit $code, $(echo $pids | wc -w) processes made, left: ${left:-none}, namespaces left: $namespaces"
  [ "$code" = "${want[$ending]}" ] || { echo "$ending: exit code $code, not ${want[$ending]}"; failed=1; }
  [ "$(echo $pids | wc -w)" -ge 4 ] || { echo "$ending: fewer processes than made"; failed=1; }
  [ -z "$left" ] && [ "$namespaces" = 0 ] && [ ! -e "$dir" ] || { echo "$ending: left things behind"; failed=1; }
done
exit "$failed"
