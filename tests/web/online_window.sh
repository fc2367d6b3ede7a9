#!/usr/bin/env bash
# The window against the page: bash online_window.sh SITE CANNONIX_HEADLESS CANNONIX
# (a virtual display of its own for the window, then online_window.test.mjs).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
command -v Xvfb >/dev/null || { echo "SKIP: no Xvfb"; exit 77; }
source "$here/../smoke/lib/xvfb.bash"
trap stop_xvfb EXIT
start_xvfb
export CANNONIX_WINDOW="$(realpath "$3")"
bash "$here/run.sh" "$1" "$2" online_window.test.mjs
