#!/usr/bin/env bash
# The broker stopped (its database saved) while a shot is in the air and
# started again 2 s later: both machines reconnect and finish the set.
set -euo pipefail
source "$(dirname "$0")/online_faults.bash"
of_begin
of_play
of_in_the_air
nf_broker_restart 2
of_waiting_cpu 5
of_release
of_finish 90
