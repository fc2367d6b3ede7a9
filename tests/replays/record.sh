#!/usr/bin/env bash
# Records one set of the catalogue from NAME.script, with NAME.history on
# disk at the start when there is one, and holds the files its script wrote
# against NAME.checks, so a recording that no longer shows its oddity fails.
# Usage: bash tests/replays/record.sh <path of cannonix-headless> NAME OUT.cxr [OPTION]...
# (the options of the recording's command line; make.sh passes NAME.options)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
game="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
name="$2"
out="$(cd "$(dirname "$3")" && pwd)/$(basename "$3")"
shift 3
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if [ -f "$here/$name.history" ]; then
  python3 "$here/catalogue.py" write-history "$here/$name.history" "$work/Cannonix.Dat"
fi
awk -f "$here/expand.awk" "$here/$name.script" >"$work/script.txt"
(cd "$work" && "$game" "$@" --max-seconds 100000 --record "$out" script.txt)
if [ -f "$here/$name.checks" ]; then python3 "$here/catalogue.py" check "$here/$name.checks" "$work"; fi
