#!/usr/bin/env bash
# The guest killed while its shot is in the air: the host, waiting for it
# without spinning, is told it did not come back within the absent timeout
# (5 s here) and ends the set.
set -euo pipefail
source "$(dirname "$0")/online_faults.bash"
of_begin
of_play --online-timeout 5
of_in_the_air
nf_kill_player p2
killed=$SECONDS
of_waiting_cpu 4
of_ended "$OF_HOST" 10
took=$((SECONDS - killed))
echo "the host ended $took s after the guest was killed"
[ "$OF_CODE" = 0 ] || nf_die "the host ended with $OF_CODE"
grep -q "Bob did not come back; the set ends" "$NF_DIR/host.out" || nf_die "the host was not told: $(tail -n 3 "$NF_DIR/host.out")"
[ "$took" -le 8 ] || nf_die "told only after $took s"
