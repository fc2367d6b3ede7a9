#!/usr/bin/env bash
# The gamepad tests of the window host's test program, under a virtual X
# display: SDL's virtual game controller plugged in and out, its buttons
# and stick as keys. Usage: bash gamepad.sh <path of test_hosts_sdl>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/xvfb.bash"
trap stop_xvfb EXIT
start_xvfb
SDL_AUDIODRIVER=dummy "$1" --gtest_filter='gamepad_device.*' --gtest_brief=1
