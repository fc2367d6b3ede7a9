#!/usr/bin/env bash
# A set over 150 +- 30 ms each way on both players' links.
set -euo pipefail
source "$(dirname "$0")/online_faults.bash"
of_begin
nf_delay p1 150 30
nf_delay p2 150 30
of_play
of_in_the_air
of_waiting_cpu 3
of_release
of_finish 90
