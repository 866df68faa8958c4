# bash completion for gravlin-levels: commands, their options and values,
# and levels: 1 to 9 and the range of every level whose record starts in
# the data file (from its length, without reading it).

_gravlin_levels() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local commands="list export import copy move swap insert delete clear recover show render diff textconv merge help"
  local file=gravlin.bin command="" option="" i word

  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    case $word in
      -f | --file | -o | --output | -s | --scale | --columns | --split | --from | --pages)
        [[ ${COMP_WORDS[i + 1]} == = ]] && ((i++))
        [[ $word == -f || $word == --file ]] && ((i + 1 < COMP_CWORD)) && file=${COMP_WORDS[i + 1]}
        ((i++)) ;;
      -f?*) file=${word#-f} ;;
      --format | --color) [[ ${COMP_WORDS[i + 1]} == = ]] && ((i += 2)) ;;
      --) ;;
      -*) ;;
      *) [[ -n $command ]] || command=$word ;;
    esac
  done

  # "--format=js" reaches us as "--format" "=" "js".
  local valued=""
  if [[ $cur == = ]]; then
    option=$prev valued=yes cur=""
  elif [[ $prev == = ]]; then
    option=${COMP_WORDS[COMP_CWORD - 2]} valued=yes
  else
    option=$prev
  fi
  case $option in
    -f | --file | --from) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    -o | --output | --png) COMPREPLY=($(compgen -f -X '!*.[pP][nN][gG]' -- "$cur") $(compgen -d -S / -- "$cur")); return ;;
    -s | --scale | --pages) return ;;
    --columns) COMPREPLY=($(compgen -W "auto" -- "$cur")); return ;;
    --split) COMPREPLY=($(compgen -d -S / -- "$cur")); compopt -o nospace 2>/dev/null; return ;;
  esac
  if [[ -n $valued ]]; then
    case $option in
      --format) COMPREPLY=($(compgen -W "table tsv json" -- "$cur")) ;;
      --color) COMPREPLY=($(compgen -W "auto always never" -- "$cur")) ;;
    esac
    return
  fi

  if [[ -z $command ]]; then
    if [[ $cur == -* ]]; then
      COMPREPLY=($(compgen -W "--file --help --version" -- "$cur"))
    else
      COMPREPLY=($(compgen -W "$commands" -- "$cur"))
    fi
    return
  fi

  local options="--file --help"
  case $command in
    list) options+=" --format=" ;;
    export) options+=" --allow-absent --split --prune --quiet" ;;
    copy) options+=" --allow-absent --quiet --from" ;;
    move | swap) options+=" --allow-absent --quiet" ;;
    import) options+=" --check --quiet" ;;
    insert | delete | clear | recover) options+=" --quiet" ;;
    diff) options+=" --stat --png --scale" ;;
    merge) options+=" --cells --quiet" ;;
    show) options+=" --color= --allow-absent --ruler" ;;
    render) options+=" --output --scale --columns --pages --grid --border --no-labels --allow-absent --quiet" ;;
    help) COMPREPLY=($(compgen -W "$commands" -- "$cur")); return ;;
  esac
  if [[ $cur == -* && $cur != -[0-9]* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    [[ ${#COMPREPLY[@]} == 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
    return
  fi

  local levels="1 2 3 4 5 6 7 8 9" size last
  # Level n's record starts at byte 92 * n + 7083; a range where it goes past 9.
  if size=$(stat -L -c %s -- "$file" 2>/dev/null); then
    last=$(((size - 7083 - 1) / 92))
    ((last > 9)) && levels+=" 1..$last"
  fi
  COMPREPLY=($(compgen -W "$levels" -- "$cur"))
  # Documents, texts of single levels and folders of them; the files diff
  # compares; the data file textconv reads, the files merge takes.
  case $command in
    import | diff) COMPREPLY+=($(compgen -f -- "$cur")) ;;
    textconv | merge) COMPREPLY=($(compgen -f -- "$cur")) ;;
  esac
  return 0
}

complete -F _gravlin_levels gravlin-levels
