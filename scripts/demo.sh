#!/usr/bin/env bash
# Sets everything up, creates demo data for the three months up to today in demo/, and
# runs mibo on it (in the terminal, or in a window with --window). Other arguments are
# passed on to mibo.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
dir=$(scripts/build.sh | tail -n 1)
cmake --build "$dir" --target mibo-gen >/dev/null
today=$(date +%Y-%m-%d)
rm -rf demo
"$dir"/bench/mibo-gen --demo --today="$today" --out=demo >/dev/null
cd demo
exec ../"$dir"/src/mibo "$@"
