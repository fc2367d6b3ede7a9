#!/usr/bin/env bash
# Monkey soak: random keys, clicks, typing and waits through the whole
# program (title, settings, names, scoresheet, battle, prompts, another set)
# under AddressSanitizer and UndefinedBehaviorSanitizer, one seed a run, each
# in a folder of its own that starts with no files, sound ones or damaged and
# odd ones (random bytes, a folder, a pipe, a read-only history). A run fails
# on a sanitizer report, an exit code other than 0 (the script used up) or 2
# (its virtual time used up), or a scratch file left behind; its script and
# folder are kept for a rerun.
# Usage: bash scripts/soak.sh [--runs N] [--first-seed S] [--commands C]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs=100
first=1
commands=3000
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --first-seed) first="$2"; shift 2 ;;
    --commands) commands="$2"; shift 2 ;;
    *) echo "usage: bash scripts/soak.sh [--runs N] [--first-seed S] [--commands C]"; exit 3 ;;
  esac
done
bash "$root/scripts/install-deps.sh"

build="$root/build-sanitize"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCANNONIX_SANITIZE=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target cannonix-headless
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

work="$(mktemp -d)"
kept="$root/build-sanitize/soak-failures"
failures=0
for ((seed = first; seed < first + runs; ++seed)); do
  run="$work/$seed"
  mkdir -p "$run/game"
  python3 "$root/scripts/soak_monkey.py" "$seed" "$commands" "$run/game" > "$run/script.txt"
  code=0
  "$build/cannonix-headless" --dir "$run/game" --seed "$seed" --max-seconds 20000 "$run/script.txt" \
    > "$run/out" 2> "$run/err" || code=$?
  left="$(cd "$run/game" && ls -A | grep -E '\.tmp$' || true)"
  if { [ "$code" -ne 0 ] && [ "$code" -ne 2 ]; } || grep -qE "runtime error|Sanitizer" "$run/err" || [ -n "$left" ]; then
    failures=$((failures + 1))
    mkdir -p "$kept"
    rm -rf "$kept/$seed"
    cp -r "$run" "$kept/$seed"
    echo "FAIL: seed $seed, exit code $code${left:+, left behind: $left} (kept in $kept/$seed)"
    tail -n 20 "$run/err"
  fi
  chmod -R u+rwX "$run" 2>/dev/null || true
  rm -rf "$run"
done
rm -rf "$work"
echo "soak: $runs runs from seed $first, $commands commands each, $failures failures"
[ "$failures" -eq 0 ]
