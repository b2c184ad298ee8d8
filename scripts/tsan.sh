#!/usr/bin/env bash
# Builds the charge tests (the loading's among them) and the period_load fuzz target with
# clang under ThreadSanitizer into build-tsan/, runs the tests, then fuzzes period_load for
# the given seconds (default 20) on a copy of its seed corpus; fails on any report.
# Usage: scripts/tsan.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
scripts/bootstrap.sh --test
if [ ! -f build-tsan/build.ninja ]; then
  echo "tsan: configuring build-tsan" >&2
  CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMIBO_TSAN=ON -DMIBO_FUZZ=ON -DMIBO_WERROR=ON >&2
fi
echo "tsan: building the charge tests and fuzz_period_load in build-tsan" >&2
cmake --build build-tsan -j "$(nproc)" --target tests_charges fuzz_period_load >&2
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
echo "== tests_charges under ThreadSanitizer"
build-tsan/tests/tests_charges --gtest_brief=1
work=$(mktemp -d)
cp -r fuzz/corpus/period_load/. "$work/"
echo "== fuzz_period_load under ThreadSanitizer for ${seconds}s"
if ! build-tsan/fuzz/fuzz_period_load -max_total_time="$seconds" -max_len=4096 -timeout=10 \
  -print_final_stats=1 -artifact_prefix="$work/" "$work" >"$work.log" 2>&1; then
  tail -n 60 "$work.log" >&2
  echo "fuzz_period_load found a problem under ThreadSanitizer; the input is in $work" >&2
  exit 1
fi
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work.log" | tail -n 1)
echo "fuzz_period_load: ${runs:-?} executions in ${seconds}s under ThreadSanitizer, no findings"
rm -f "$work.log"
rm -rf "$work"
