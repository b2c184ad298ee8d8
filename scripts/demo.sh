#!/usr/bin/env bash
# Sets up what mibo needs, builds mibo and the data generator, creates demo data for the
# three months up to today in demo/, and runs mibo on it (in the terminal, or in a window
# with --window). Other arguments are passed on to mibo, e.g. --keys=Q --screen=- to run
# it without a terminal. Progress goes to standard error before the screen takes over.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "demo: checking the packages" >&2
scripts/bootstrap.sh
dir=$(scripts/build.sh --no-tests mibo mibo-gen)
today=$(date +%Y-%m-%d)
echo "demo: writing demo data up to $today into demo/" >&2
rm -rf demo
"$dir"/bench/mibo-gen --demo --today="$today" --out=demo >/dev/null
echo "demo: starting mibo" >&2
cd demo
exec ../"$dir"/src/mibo "$@"
