# bash completion for mibo and mibo-gen. Installed under both names, so that
# bash-completion finds it for either command.

# Words with a prefix: the candidates of compgen after it, the prefix kept.
_mibo_prefixed() {
  local prefix=$1 kind=$2 word=$3
  local IFS=$'\n'
  COMPREPLY=($(compgen "$kind" -- "$word"))
  COMPREPLY=("${COMPREPLY[@]/#/$prefix}")
}

_mibo() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local word
  for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
    [[ $word == -- ]] && return 0
  done
  case $cur in
    --report=*)
      COMPREPLY=($(compgen -P --report= -W 'text json csv png' -- "${cur#--report=}"))
      ;;
    --table=*)
      COMPREPLY=($(compgen -P --table= -W 'days programs destinations nets' -- "${cur#--table=}"))
      ;;
    --keys=@*)
      compopt -o filenames -o nospace 2>/dev/null
      _mibo_prefixed --keys=@ -f "${cur#--keys=@}"
      ;;
    --screen=* | --png=* | --output=*)
      compopt -o filenames 2>/dev/null
      _mibo_prefixed "${cur%%=*}=" -f "${cur#*=}"
      ;;
    --period=*)
      COMPREPLY=($(compgen -P --period= -W '0 -1 -2 -3 -6 -12 -11..0 -119..0 all' -- "${cur#--period=}"))
      ;;
    --today=*)
      COMPREPLY=("--today=$(date +%Y-%m-%d)")
      ;;
    -[CBDcbd]* | /[CBDcbd]*)
      compopt -o filenames 2>/dev/null
      _mibo_prefixed "${cur:0:2}" -f "${cur:2}"
      ;;
    -[Mm]* | /[Mm]*)
      COMPREPLY=($(compgen -W "${cur:0:2}1 ${cur:0:2}2 ${cur:0:2}3 ${cur:0:2}4 ${cur:0:2}5
        ${cur:0:2}6 ${cur:0:2}7 ${cur:0:2}8 ${cur:0:2}9 ${cur:0:2}0" -- "$cur"))
      ;;
    -*)
      COMPREPLY=($(compgen -W '-C -B -D -F1 -I -M --keys= --screen= --png= --window
        --today= --check --report --report= --period= --table= --output= --help --version
        --' -- "$cur"))
      [[ ${#COMPREPLY[@]} == 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
      [[ ${#COMPREPLY[@]} == 1 && ${COMPREPLY[0]} == -[CBDM] ]] && compopt -o nospace 2>/dev/null
      ;;
  esac
  return 0
}

_mibo_gen() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  case $cur in
    --out=*)
      compopt -o filenames 2>/dev/null
      _mibo_prefixed --out= -d "${cur#--out=}"
      ;;
    --today=*)
      COMPREPLY=("--today=$(date +%Y-%m-%d)")
      ;;
    -*)
      COMPREPLY=($(compgen -W '--out= --demo --today= --years= --calls= --seed=
        --programs= --names= --days= --key-length= --hourly
        --absolute-paths --verify --help --version' -- "$cur"))
      [[ ${#COMPREPLY[@]} == 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
      ;;
  esac
  return 0
}

complete -F _mibo mibo
complete -F _mibo_gen mibo-gen
