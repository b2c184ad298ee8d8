#!/usr/bin/env bash
# Sets everything up, builds and runs every test (add --sanitize for ASan + UBSan).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
dir=$(scripts/build.sh "$@" | tail -n 1)
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
