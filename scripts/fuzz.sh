#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given seconds (default 20)
# on a copy of its seed corpus; fails on any finding, leaving the input that found it.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]   (default: every target)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
scripts/bootstrap.sh --test
if [ ! -f build-fuzz/build.ninja ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMIBO_FUZZ=ON -DMIBO_WERROR=ON >/dev/null
fi
targets=(text_lines main_config net_definitions log_line adjustments period_load)
if (($#)); then targets=("$@"); fi
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}"
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
for t in "${targets[@]}"; do
  work=$(mktemp -d)
  cp -r "fuzz/corpus/$t/." "$work/"
  echo "== fuzz_$t for ${seconds}s"
  if ! build-fuzz/fuzz/fuzz_"$t" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$work/" "$work" >"$work.log" 2>&1; then
    tail -n 40 "$work.log" >&2
    echo "fuzz_$t found a problem; the input is in $work (crash-*, timeout-*, leak-*)" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work.log" | tail -n 1)
  echo "fuzz_$t: ${runs:-?} executions in ${seconds}s, no findings"
  rm -f "$work.log"
  rm -rf "$work"
done
