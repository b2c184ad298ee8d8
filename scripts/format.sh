#!/usr/bin/env bash
# Formats every tracked C++ file with the one pinned clang-format (Debian 12's 14), or with
# --check only reports the files that differ from it and fails.
set -euo pipefail
cd "$(dirname "$0")/.."
CLANG_FORMAT=clang-format-14
if ! command -v "$CLANG_FORMAT" >/dev/null; then
  echo "format: $CLANG_FORMAT is missing (Debian package clang-format-14; scripts/bootstrap.sh --test)" >&2
  exit 1
fi
mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  echo "format: checking ${#files[@]} files with $CLANG_FORMAT" >&2
  "$CLANG_FORMAT" --dry-run -Werror "${files[@]}"
else
  "$CLANG_FORMAT" -i "${files[@]}"
fi
