#!/usr/bin/env bash
# Sets up what is missing, builds the game and starts it in the current directory
# (where it keeps Cannonix.CFG and Cannonix.Dat). Its options go to the game:
#   bash scripts/play.sh --computer 2 --level sharp
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target cannonix
exec "$root/build/cannonix" "$@"
