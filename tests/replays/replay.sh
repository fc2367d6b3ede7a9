#!/usr/bin/env bash
# Replays one recording of the catalogue with its own script's checks at the
# same moments; the digests of every round and set are compared on the way,
# and NAME.checks, when there is one, is held against the files the script
# and the game wrote.
# Usage: bash tests/replays/replay.sh <path of cannonix-headless> NAME
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if [ -f "$here/$2.script" ]; then
  awk -f "$here/expand.awk" "$here/$2.script" >"$work/script.txt"
else
  : >"$work/script.txt"
fi
mkdir "$work/files"
"$1" --max-seconds 100000 --replay "$here/$2.cxr" --dir "$work/files" "$work/script.txt"
if [ -f "$here/$2.checks" ]; then python3 "$here/catalogue.py" check "$here/$2.checks" "$work/files"; fi
