#!/usr/bin/env bash
# The host cut off for 10 s while a shot is in the air: the guest waits
# without spinning, and the set goes on where it was once the cut heals.
set -euo pipefail
source "$(dirname "$0")/online_faults.bash"
of_begin
of_play
of_in_the_air
nf_partition p1 10
# Released before the cut heals: a machine whose program has ended waits
# only 10 s for the other to take the rest of the set.
of_waiting_cpu 8
of_release
of_finish 90
