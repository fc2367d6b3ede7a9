#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs every test, the
# browser version's in Debian's chromium included.
# --sanitize builds and runs the native ones under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"

build="$root/build-test"
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
  build="$root/build-sanitize"
  flags=(-DCMAKE_BUILD_TYPE=Debug -DCANNONIX_SANITIZE=ON)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
if [ "${1:-}" != "--sanitize" ]; then
  # The browser version and what its tests drive, made ready here so that
  # neither counts against the tests' time limits.
  bash "$root/scripts/web.sh" --build-only
  bash "$root/tests/web/setup.sh"
  flags+=(-DCANNONIX_WEB_SITE="$root/build-web/site")
fi
cmake -S "$root" -B "$build" "${flags[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest --output-on-failure -j"$(nproc)"
