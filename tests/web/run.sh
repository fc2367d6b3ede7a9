#!/usr/bin/env bash
# The browser tests: bash run.sh SITE_FOLDER CANNONIX_HEADLESS [TEST_FILE...]
# (setup.sh has installed chromium and playwright-core); without test files,
# those of the page itself (replay.test.mjs runs as a test of its own).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export CANNONIX_SITE="$(realpath "$1")" CANNONIX_HEADLESS="$(realpath "$2")"
export CANNONIX_CHROMIUM="${CANNONIX_CHROMIUM:-$(command -v chromium)}"
cd "$here"
shift 2
[ $# -gt 0 ] || set -- browser.test.mjs offline.test.mjs touch.test.mjs
exec node --test --test-concurrency=1 --test-reporter=spec "$@"
