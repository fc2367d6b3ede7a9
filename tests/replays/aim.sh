#!/usr/bin/env bash
# Builds aim/aim.cpp from the game's own trajectory and runs it on a state dump:
# every angle and speed of the turn's player with where the shell lands.
# Usage: bash tests/replays/aim.sh STATE-FILE >landings.txt
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
src="$here/../../src"
tool="$(mktemp -d)"
trap 'rm -rf "$tool"' EXIT
# The build's floating-point rules: no fused multiply-add, or other paths.
"${CXX:-c++}" -std=c++20 -O2 -ffp-contract=off -I"$src" -o "$tool/aim" "$here/aim/aim.cpp" \
  "$src/battle/trajectory.cpp" "$src/platform/portable_trig.cpp"
"$tool/aim" "$1"
