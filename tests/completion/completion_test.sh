#!/usr/bin/env bash
# The completion files as the shells load them: bash completes the options of both
# programs, values after '=' and file names after -C; zsh finds both commands in its
# completion system. Exit 77 (skipped) without zsh, unless CI is set: then that fails.
# Usage: completion_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
touch "$scratch/mibo.cfg" "$scratch/mibo.bil"

# The words completed for a command line whose last word is being typed.
complete_words() {
  (cd "$scratch" && bash -c '
    . "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    fn=$(complete -p "$1" | sed "s/.*-F \([^ ]*\) .*/\1/")
    "$fn"
    printf "%s\n" "${COMPREPLY[@]}" | sort' _ "$source_dir/completion/mibo.bash" "$@")
}
expect() {
  local want=$1
  shift
  local got
  got=$(complete_words "$@")
  [ "$got" = "$want" ] || fail "completing '$*': got [$got], want [$want]"
}

expect $'--report\n--report=' mibo --rep
expect $'--report=csv' mibo --report=c
expect $'--report=png' mibo --report=p
expect $'--table=days\n--table=destinations' mibo --table=d
expect $'--period=all' mibo --period=a
expect $'--output=mibo.bil\n--output=mibo.cfg' mibo --output=mibo
expect $'--report=json' mibo --report=j
expect $'-Cmibo.bil\n-Cmibo.cfg' mibo -Cmibo
expect $'--screen=mibo.bil\n--screen=mibo.cfg' mibo --screen=mibo
expect '-M3' mibo -M3
expect '' mibo -- --rep
expect $'--verify\n--version' mibo-gen --ver
(bash -c ". '$source_dir/completion/mibo.bash' && complete -p mibo && complete -p mibo-gen") \
  >"$scratch/complete.txt" || fail "the bash file does not load"
grep -qx 'complete -F _mibo mibo' "$scratch/complete.txt" || fail "$(cat "$scratch/complete.txt")"
grep -qx 'complete -F _mibo_gen mibo-gen' "$scratch/complete.txt" || fail "$(cat "$scratch/complete.txt")"

if command -v zsh >/dev/null 2>&1; then
  mkdir -p "$scratch/zsh"
  cp "$source_dir/completion/_mibo" "$scratch/zsh/"
  got=$(HOME=$scratch zsh -fc 'fpath=("$1" $fpath); autoload -U compinit; compinit -u -d "$2"
    print -r -- "$_comps[mibo] $_comps[mibo-gen]"' _ "$scratch/zsh" "$scratch/zcompdump")
  [ "$got" = "_mibo _mibo" ] || fail "zsh does not know the completion: [$got]"
else
  ci=${CI:-}
  if [ -n "$ci" ] && [ "$ci" != 0 ] && [ "$ci" != false ]; then
    fail "zsh is missing (Debian package zsh, installed by scripts/bootstrap.sh --test)"
  else
    echo "zsh is missing (Debian package zsh, installed by scripts/bootstrap.sh --test)" >&2
    ((failures)) && exit 1
    exit 77
  fi
fi

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
