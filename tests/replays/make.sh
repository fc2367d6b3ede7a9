#!/usr/bin/env bash
# Records the catalogue of replays again from their scripts: NAME.script
# (with "repeat N COMMAND" lines), NAME.options (the recording's command
# line) and, when there is one, NAME.history (the players' history on disk
# at the start: name, sets played, won, average, highest). Only for a change
# of the game that is meant: the recordings pin how it plays.
# Usage: bash tests/replays/make.sh <path of cannonix-headless> [NAME...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
game="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
shift
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for script in "$here"/*.script; do names+=("$(basename "$script" .script)"); done
fi
for name in "${names[@]}"; do
  work="$(mktemp -d)"
  if [ -f "$here/$name.history" ]; then
    python3 - "$here/$name.history" "$work/Cannonix.Dat" <<'PY'
import struct, sys
with open(sys.argv[2], "wb") as out:
    for line in open(sys.argv[1]):
        if line.strip() and not line.startswith("#"):
            name, *numbers = line.split()
            out.write(name.encode("cp437")[:10].ljust(10, b" ") + struct.pack("<4h", *map(int, numbers)))
PY
  fi
  awk -f "$here/expand.awk" "$here/$name.script" >"$work/script.txt"
  # shellcheck disable=SC2046
  (cd "$work" && "$game" $(cat "$here/$name.options") --max-seconds 100000 --record "$here/$name.cxr" script.txt)
  echo "$name: $(stat -c %s "$here/$name.cxr") bytes"
  rm -rf "$work"
done
