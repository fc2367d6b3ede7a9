#!/usr/bin/env bash
# The browser tests: bash run.sh SITE_FOLDER CANNONIX_HEADLESS
# (setup.sh has installed chromium and playwright-core).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export CANNONIX_SITE="$(realpath "$1")" CANNONIX_HEADLESS="$(realpath "$2")"
export CANNONIX_CHROMIUM="${CANNONIX_CHROMIUM:-$(command -v chromium)}"
cd "$here"
exec node --test --test-concurrency=1 --test-reporter=spec browser.test.mjs offline.test.mjs touch.test.mjs replay.test.mjs
