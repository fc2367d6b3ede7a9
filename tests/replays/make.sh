#!/usr/bin/env bash
# Records the catalogue of replays again from their scripts: NAME.script
# (with "repeat N COMMAND" lines), NAME.options (the recording's command
# line) and, when there is one, NAME.history (the players' history on disk
# at the start: name, sets played, won, average, highest); NAME.checks must
# hold on what the script wrote (record.sh). Only for a change of the game
# that is meant: the recordings pin how it plays.
# Usage: bash tests/replays/make.sh <path of cannonix-headless> [NAME...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
game="$1"
shift
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for script in "$here"/*.script; do names+=("$(basename "$script" .script)"); done
fi
for name in "${names[@]}"; do
  # shellcheck disable=SC2046
  bash "$here/record.sh" "$game" "$name" "$here/$name.cxr" $(cat "$here/$name.options")
  echo "$name: $(stat -c %s "$here/$name.cxr") bytes"
done
