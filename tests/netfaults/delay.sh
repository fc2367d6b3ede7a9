#!/usr/bin/env bash
# 150 +- 30 ms each way on one player's link: ping's round trip is about
# 300 ms and varies; the other player's link stays fast; cleared, the link
# is fast again and a new delay can be set.
set -euo pipefail
source "$(dirname "$0")/net.sh"
nf_setup p1 p2
nf_delay p1 150 30

# rtt min/avg/max/mdev = A/B/C/D ms
rtt() { sed -n 's|^rtt [^=]*= \([0-9.]*\)/\([0-9.]*\)/\([0-9.]*\)/.*|\1 \2 \3|p'; }
slow=$(nf_ping p1 broker 20 0.2 | rtt)
fast=$(nf_ping p2 broker 10 0.1 | rtt)
echo "p1 -> broker rtt min avg max: $slow ms; p2 -> broker: $fast ms"
[ -n "$slow" ] && [ -n "$fast" ] || nf_die "no answer to ping"
# Bounds leave room for a busy machine, where the round trip grows.
awk -v s="$slow" -v f="$fast" 'BEGIN {
  split(s, a, " "); split(f, b, " ")
  if (a[1] < 235) { print "round trip below 2 x (150 - 30) ms"; exit 1 }
  if (a[2] < 260 || a[2] > 420) { print "mean round trip not near 300 ms"; exit 1 }
  if (a[3] - a[1] < 10) { print "no jitter"; exit 1 }
  if (b[2] > 50) { print "the undelayed link is slow"; exit 1 }
}' || nf_die "delay not as set"

nf_clear_delay p1
cleared=$(nf_ping p1 broker 10 0.1 | rtt)
nf_delay p1 50 0
again=$(nf_ping p1 broker 5 0.1 | rtt)
echo "p1 -> broker cleared: $cleared ms; with 50 ms each way: $again ms"
awk -v c="$cleared" -v g="$again" 'BEGIN {
  split(c, a, " "); split(g, b, " ")
  if (a[2] == "" || a[2] > 50) { print "the cleared link is still slow"; exit 1 }
  if (b[1] < 95 || b[2] > 200) { print "the second delay is not 2 x 50 ms"; exit 1 }
}' || nf_die "delay not cleared"
