#!/usr/bin/env bash
# Replays one recording of the catalogue with its own script's checks at the
# same moments; the digests of every round and set are compared on the way.
# Usage: bash tests/replays/replay.sh <path of cannonix-headless> NAME
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
awk -f "$here/expand.awk" "$here/$2.script" >"$work/script.txt"
"$1" --max-seconds 100000 --replay "$here/$2.cxr" "$work/script.txt"
