#!/usr/bin/env bash
# Kills the game (kill -9) at 200 moments spread around the key that ends a
# set, while its history is being updated: every time the history must be
# byte for byte the old or the new one, and the game must start normally.
# Usage: bash records_kill.sh <path of cannonix-headless>
set -euo pipefail
exec python3 "$(dirname "${BASH_SOURCE[0]}")/lib/records_stress.py" kill "$1" 200
