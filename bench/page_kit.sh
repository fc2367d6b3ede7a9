#!/usr/bin/env bash
# The page measured against the floor page (bench/floor_page.html, a bare
# canvas moving a 2x2 dot through 208 steps 12.5 ms apart), both in Debian's
# chromium through playwright-core, in turns in the same run: navigation to
# the first picture, processor use at rest and during a flight at game speed
# 50, of every process of the browser and of the page's main thread.
#
# Usage: bash bench/page_kit.sh [--site DIR] [--repeats N] [--quick]
#   --site DIR   the built page (default build-web/site, as scripts/web.sh builds it)
#   --quick      one repeat, short idle spans (the CI smoke)
# Needs the page built (bash scripts/web.sh --build-only) and the browser
# tests' playwright-core (bash tests/web/setup.sh).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
site="$root/build-web/site"
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --site) site="$2"; shift 2 ;;
    --repeats) args+=(--repeats "$2"); shift 2 ;;
    --quick) args+=(--quick); shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
[ -f "$site/index.html" ] || { echo "no page in $site (bash scripts/web.sh --build-only)" >&2; exit 2; }
[ -d "$root/tests/web/node_modules/playwright-core" ] || { echo "no playwright-core (bash tests/web/setup.sh)" >&2; exit 2; }
exec node "$root/bench/page_kit.mjs" --site "$site" --chromium "${CANNONIX_CHROMIUM:-$(command -v chromium)}" "${args[@]}"
