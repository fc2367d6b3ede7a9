#!/usr/bin/env bash
# The broker restarted with its database: messages queued for a player whose
# process was killed (a persistent session, QoS 1) and a retained message are
# there after the restart; a player that stayed connected, over a slow link,
# reconnects by itself and gets what is published after it.
set -euo pipefail
source "$(dirname "$0")/net.sh"
nf_setup p1 p2
nf_broker_start
nf_delay p2 40 10
topic="cx/$NF_RUN/moves"
broker=(-h "$NF_BROKER_IP" -p "$NF_BROKER_PORT")
publish() { nf_in "$1" mosquitto_pub "${broker[@]}" -q 1 -t "$topic" "${@:2}"; }

queued="$NF_DIR/queued"
nf_spawn p1 "$queued" mosquitto_sub "${broker[@]}" -c -i "queued-$NF_RUN" -q 1 -t "$topic"
gone=$NF_PID
stayed="$NF_DIR/stayed"
nf_spawn p2 "$stayed" mosquitto_sub "${broker[@]}" -c -i "stayed-$NF_RUN" -q 1 -k 5 -t "$topic"
subscribed() { publish p2 -m probe && grep -q probe "$queued" && grep -q probe "$stayed"; }
nf_wait_for 10 subscribed || nf_die "the subscribers never got a message"

nf_kill "$gone"
for i in $(seq 20); do publish p2 -m "move $i"; done
publish p2 -r -t "cx/$NF_RUN/state" -m "round 3"
old=$NF_BROKER_PID
nf_broker_restart 1
[ "$NF_BROKER_PID" != "$old" ] && nf_alive "$NF_BROKER_PID" || nf_die "the broker was not restarted"

# The killed player's session gets the 20 it missed, and no earlier one.
back=$(nf_in p1 timeout 20 mosquitto_sub "${broker[@]}" -c -i "queued-$NF_RUN" -q 1 -t "$topic" -C 20 -W 15) ||
  nf_die "queued messages lost in the restart: got $(echo "$back" | tr '\n' ,)"
[ "$back" = "$(seq 20 | sed 's/^/move /')" ] || nf_die "queued messages changed: $(echo "$back" | tr '\n' ,)"
retained=$(nf_in p1 timeout 20 mosquitto_sub "${broker[@]}" -t "cx/$NF_RUN/state" -C 1 -W 15) || true
[ "$retained" = "round 3" ] || nf_die "the retained message was lost: '$retained'"

reconnected() { publish p1 -m after && grep -q after "$stayed"; }
nf_wait_for 30 reconnected || nf_die "the connected player did not come back after the restart"
echo "after a broker restart: 20 queued messages and the retained one kept; the connected player reconnected"
