#!/usr/bin/env bash
# Sets everything up, builds and runs every test (add --sanitize for ASan + UBSan).
set -euo pipefail
cd "$(dirname "$0")/.."
echo "test: checking the packages" >&2
scripts/bootstrap.sh --test
dir=$(scripts/build.sh --werror "$@")
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
echo "test: running the tests in $dir" >&2
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
