#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for SECONDS (default 60),
# starting from the seeds in fuzz/corpus/<target>/. What a run finds is
# kept in build-fuzz/corpus/; a crash leaves its input in build-fuzz/ and
# fails the script.
# Usage: bash scripts/fuzz.sh [SECONDS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
# clang with its sanitizer and libFuzzer runtimes.
bash "$root/scripts/install-deps.sh" clang-14 libclang-rt-14-dev

build="$root/build-fuzz"
targets=(fuzz_script_parser fuzz_history fuzz_settings fuzz_online_message fuzz_replay fuzz_live_payload)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCANNONIX_FUZZ=ON -DCANNONIX_SDL=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  log="$build/$target.log"
  echo "== $target, $seconds s"
  # Each reader gets inputs past its own bound: the script parser lines past
  # the longest a script line may be (1 MiB, as of 100 000 nested afters),
  # the settings lines well past the 255 characters kept, the online reader
  # messages past the largest envelope (4170 bytes), a replay whole sets,
  # a live payload past its 4096 bytes.
  case "$target" in
    fuzz_script_parser) max_len=1200000 ;;
    fuzz_settings) max_len=65536 ;;
    fuzz_online_message) max_len=8192 ;;
    fuzz_replay) max_len=65536 ;;
    fuzz_live_payload) max_len=8192 ;;
    *) max_len=4096 ;;
  esac
  if ! (cd "$build" && "./fuzz/$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -print_final_stats=1 \
        "$corpus" "$root/fuzz/corpus/$target" >"$log" 2>&1); then
    status=1
    tail -n 40 "$log"
    echo "FAIL: $target (log: $log)"
  fi
  grep -E "^stat::number_of_executed_units|^Done " "$log" || true
done
exit $status
