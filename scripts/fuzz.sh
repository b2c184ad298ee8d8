#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given seconds (default 20)
# on a copy of its seed corpus; fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
scripts/bootstrap.sh
if [ ! -f build-fuzz/build.ninja ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMIBO_FUZZ=ON >/dev/null
fi
targets=(main_config net_definitions log_line adjustments period_load)
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}"
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
for t in "${targets[@]}"; do
  work=$(mktemp -d)
  cp -r "fuzz/corpus/$t/." "$work/"
  echo "== fuzz_$t for ${seconds}s"
  if ! build-fuzz/fuzz/fuzz_"$t" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -artifact_prefix="$work/" "$work" >"$work.log" 2>&1; then
    tail -n 40 "$work.log" >&2
    echo "fuzz_$t found a problem; artifacts in $work" >&2
    exit 1
  fi
  grep -E "^(Done|#[0-9]+.*DONE)" "$work.log" | tail -n 1 || true
  rm -f "$work.log"
  rm -rf "$work"
done
