#!/usr/bin/env bash
# 5% of the packets lost each way on one player's link (about 10% of ping's
# round trips), none once the loss is cleared; the other player loses none.
set -euo pipefail
source "$(dirname "$0")/net.sh"
nf_setup p1 p2
nf_loss p1 5

# "N packets transmitted, M received": the share lost, in percent.
lost() { sed -n 's|^\([0-9]*\) packets transmitted, \([0-9]*\) received.*|\1 \2|p' |
  awk '{ printf "%.1f\n", 100 * ($1 - $2) / $1 }'; }
lossy=$(nf_ping p1 broker 1000 0.002 | lost)
other=$(nf_ping p2 broker 300 0.002 | lost)
nf_clear_loss p1
cleared=$(nf_ping p1 broker 300 0.002 | lost)
echo "round trips lost: p1 with 5% each way ${lossy}%, p2 ${other}%, p1 cleared ${cleared}%"
# Expected 1 - 0.95^2 = 9.75% of round trips; the bounds are about four
# and a half standard deviations of 1000 tries.
awk -v l="$lossy" 'BEGIN { exit !(l >= 5.5 && l <= 14) }' || nf_die "loss not near 5% each way"
[ "$other" = 0.0 ] && [ "$cleared" = 0.0 ] || nf_die "lost packets where no loss was set"
