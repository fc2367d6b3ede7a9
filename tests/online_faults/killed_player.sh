#!/usr/bin/env bash
# The host killed while a shot is in the air: the guest, waiting for it
# without spinning, is told within the absent timeout (5 s here) that the
# other player is gone, plays on alone and ends the set as with Esc.
set -euo pipefail
source "$(dirname "$0")/online_faults.bash"
of_begin
of_play --online-timeout 5
of_in_the_air
nf_kill_player p1
killed=$SECONDS
of_waiting_cpu 4
of_ended "$OF_GUEST" 10
took=$((SECONDS - killed))
echo "the guest ended $took s after the host was killed"
[ "$OF_CODE" = 0 ] || nf_die "the guest ended with $OF_CODE"
grep -Eq "online: .* (is gone|did not come back); the set ends here" "$NF_DIR/guest.out" ||
  nf_die "the guest was not told: $(tail -n 3 "$NF_DIR/guest.out")"
[ "$took" -le 8 ] || nf_die "told only after $took s"
