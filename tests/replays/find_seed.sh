#!/usr/bin/env bash
# Finds a seed for a recording whose oddity is rare: plays NAME.script with
# NAME.options' other options and each seed from FIRST to LAST in turn (at
# most 100000 of them), and prints the first whose run passes NAME.checks.
# Put that seed into NAME.options, then record with make.sh.
# Usage: bash tests/replays/find_seed.sh <path of cannonix-headless> NAME FIRST LAST
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
game="$1" name="$2" first="$3" last="$4"
if [ $((last - first)) -ge 100000 ] || [ "$last" -lt "$first" ]; then
  echo "find_seed: from $first to $last is not 1 to 100000 seeds" >&2
  exit 3
fi
# The options without their seed.
read -r -a options < <(sed -E 's/--seed[ =][0-9]+//' "$here/$name.options")
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
for ((seed = first; seed <= last; ++seed)); do
  if bash "$here/record.sh" "$game" "$name" "$scratch/try.cxr" "${options[@]}" --seed "$seed" >/dev/null 2>&1; then
    echo "$name: seed $seed"
    exit 0
  fi
done
echo "$name: no seed from $first to $last passes $name.checks" >&2
exit 1
