#!/usr/bin/env bash
# Two copies of the game in one folder, held just before the keys that end
# their sets and released together, 50 times: both sets must be on file
# every time, and no player twice.
# Usage: bash records_two_copies.sh <path of cannonix-headless>
set -euo pipefail
exec python3 "$(dirname "${BASH_SOURCE[0]}")/lib/records_stress.py" two-copies "$1" 50
