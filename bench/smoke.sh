#!/usr/bin/env bash
# A short run of every part of the measuring kit, so that CI sees it work.
# No figure is checked: the numbers of a shared CI machine mean nothing.
# Usage: bash bench/smoke.sh [BUILD DIR]   (default build-test, as scripts/test.sh)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-test}"
bash "$root/scripts/install-bench-deps.sh"
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target cannonix_bench window_probe floor_window cannonix cannonix-headless
"$build/bench/cannonix_bench" --benchmark_filter='headless_set/10/|headless_sets_memory/2/|present|render' \
  --benchmark_min_time=0.01
bash "$root/bench/window_kit.sh" --quick --build "$build"
bash "$root/bench/sound_kit.sh" --build "$build"
# The online session's latency, where online play is built.
if cmake --build "$build" --target help | grep -q '\bonline_bench\b'; then
  cmake --build "$build" -j"$(nproc)" --target online_bench
  "$build/bench/online_bench" --payloads 50
fi
# The page's kit when the page and the browser tests' driver are there.
if [ -f "$root/build-web/site/index.html" ] && [ -d "$root/tests/web/node_modules/playwright-core" ]; then
  bash "$root/bench/page_kit.sh" --quick
fi
bash "$root/bench/online_load.sh" --smoke
bash "$root/bench/online_latency.sh" --quick --build "$build"
