#!/usr/bin/env bash
# Configures and builds mibo into build/ (or build-sanitize/ with --sanitize), showing the
# build's output on standard error; prints the build directory on standard output.
#   scripts/build.sh [--sanitize] [--no-tests] [--werror] [TARGET...]
# --no-tests configures a new build directory without the tests (no GoogleTest needed);
# an existing one keeps its tests. Without --no-tests the tests are switched on.
# --werror makes warnings errors in the directory from then on (scripts/test.sh and CI).
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
tests=ON
werror=OFF
targets=()
for arg in "$@"; do
  case "$arg" in
    --sanitize)
      dir=build-sanitize
      flags=(-DCMAKE_BUILD_TYPE=Debug -DMIBO_SANITIZE=ON)
      ;;
    --no-tests) tests=OFF ;;
    --werror) werror=ON ;;
    -*)
      echo "usage: scripts/build.sh [--sanitize] [--no-tests] [--werror] [TARGET...]" >&2
      exit 2
      ;;
    *) targets+=("$arg") ;;
  esac
done

if [ ! -f "$dir/build.ninja" ]; then
  echo "build: configuring $dir" >&2
  cmake -S . -B "$dir" -G Ninja "${flags[@]}" -DMIBO_TESTS="$tests" -DMIBO_WERROR="$werror" >&2
else
  if [ "$tests" = ON ] && ! grep -q '^MIBO_TESTS:BOOL=ON$' "$dir/CMakeCache.txt"; then
    echo "build: adding the tests to $dir" >&2
    cmake -S . -B "$dir" -DMIBO_TESTS=ON >&2
  fi
  if [ "$werror" = ON ] && ! grep -q '^MIBO_WERROR:BOOL=ON$' "$dir/CMakeCache.txt"; then
    echo "build: warnings become errors in $dir" >&2
    cmake -S . -B "$dir" -DMIBO_WERROR=ON >&2
  fi
fi
echo "build: building ${targets[*]:-everything} in $dir" >&2
if ((${#targets[@]})); then
  cmake --build "$dir" -j "$(nproc)" --target "${targets[@]}" >&2
else
  cmake --build "$dir" -j "$(nproc)" >&2
fi
echo "$dir"
