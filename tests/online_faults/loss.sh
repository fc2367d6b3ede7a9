#!/usr/bin/env bash
# A set with 5 % of the frames lost each way on both players' links.
set -euo pipefail
source "$(dirname "$0")/online_faults.bash"
of_begin
nf_loss p1 5
nf_loss p2 5
of_play
of_in_the_air
of_waiting_cpu 3
of_release
of_finish 90
