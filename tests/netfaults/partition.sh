#!/usr/bin/env bash
# A player cut off for a while (NF_PARTITION_SECONDS, default 5) with a
# persistent session (clean session off, QoS 1): nothing published meanwhile
# reaches it during the partition, all of it, in order, after.
set -euo pipefail
source "$(dirname "$0")/net.sh"
seconds="${NF_PARTITION_SECONDS:-5}"
nf_setup p1 p2
nf_broker_start
topic="cx/$NF_RUN/moves"
got="$NF_DIR/got"
# A short keepalive: both ends notice the cut, and the subscriber reconnects
# into its kept session once it heals.
nf_spawn p1 "$got" mosquitto_sub -h "$NF_BROKER_IP" -p "$NF_BROKER_PORT" -c -i "sub-$NF_RUN" -q 1 -k 5 -t "$topic"
subscriber=$NF_PID
publish() { nf_in p2 mosquitto_pub -h "$NF_BROKER_IP" -p "$NF_BROKER_PORT" -q 1 -t "$topic" -m "$1"; }
subscribed() { publish probe && grep -q probe "$got"; }
nf_wait_for 10 subscribed || nf_die "the subscriber never got a message"

nf_partition p1 "$seconds"
start=$EPOCHREALTIME
cpu_before=$(nf_cpu_seconds "$subscriber")
count=$((seconds > 2 ? seconds - 1 : 1))
for i in $(seq "$count"); do
  publish "move $i"
  nf_sleep 0.5
done
elapsed() { awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }'; }
awk -v e="$(elapsed)" -v s="$seconds" 'BEGIN { exit !(e < s - 0.3) }' || nf_die "publishing took longer than the partition"
grep -q move "$got" && nf_die "a message reached the player during its partition"
# A client that waits for a lost broker sleeps instead of spinning.
awk -v a="$cpu_before" -v b="$(nf_cpu_seconds "$subscriber")" 'BEGIN { exit !(b - a < 0.5) }' ||
  nf_die "the cut-off subscriber spun: $cpu_before s of processor time before, $(nf_cpu_seconds "$subscriber") s after"
echo "published $count messages during a ${seconds} s partition; none arrived during it"

nf_await_line "$got" "^move $count\$" 60 >/dev/null ||
  nf_die "after the partition only $(grep -c '^move' "$got") of $count arrived"
echo "all arrived $(elapsed) s after the partition began"
# In order, each at least once (QoS 1 may repeat one).
expected=$(seq "$count" | sed 's/^/move /')
[ "$(grep '^move' "$got" | uniq)" = "$expected" ] || nf_die "out of order or lost: $(grep '^move' "$got" | tr '\n' ,)"
