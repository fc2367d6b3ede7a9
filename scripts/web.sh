#!/usr/bin/env bash
# Builds the game for the browser into build-web/site/ (installing what is
# missing) and serves that folder on http://127.0.0.1:PORT/.
#   --build-only   build, do not serve
#   --port N       serve on port N (default 8000)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
serve=1
port=8000
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) serve=0 ;;
    --port) port="${2:?--port needs a number}"; shift ;;
    *) echo "usage: scripts/web.sh [--build-only] [--port N]" >&2; exit 2 ;;
  esac
  shift
done

bash "$root/scripts/install-deps.sh" emscripten node-acorn python3 cmake make
# The page's mqtt.js comes through npm (web/package-lock.json); a node that
# brought its own npm needs no Debian one.
command -v npm >/dev/null || bash "$root/scripts/install-deps.sh" npm

# Debian's Emscripten finds acorn among Debian's Node modules.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
build="$root/build-web"
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)"
site="$build/site"
[ "$serve" -eq 1 ] || { echo "The page is in $site"; exit 0; }

echo "Cannonix in the browser: http://127.0.0.1:$port/  (Ctrl+C stops the server)"
exec python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port"
