#!/usr/bin/env bash
# The guest cut off for 10 s while its shot is in the air: the host waits
# without spinning, and the set goes on where it was once the cut heals.
set -euo pipefail
source "$(dirname "$0")/online_faults.bash"
of_begin
of_play
of_in_the_air
nf_partition p2 10
of_release
of_waiting_cpu 9
of_finish 90
