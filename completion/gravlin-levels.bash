# bash completion for gravlin-levels: commands, their options and values,
# and levels. The commands, each command's options and the levels worth
# offering (1 to 9 and the range of every level the data file holds) come
# from the program itself, `gravlin-levels --complete`, so that they are
# always those of the program that runs; the values of options and the
# files an operand may be are this script's.

_gravlin_levels_ask() { command gravlin-levels --complete "$@" 2>/dev/null; }

# The options of the command named (none: those taken before a command)
# into the caller's `offered`, the spellings to offer, and `valued`, the
# spellings whose value may be the next word, each between blanks.
_gravlin_levels_options() {
  local long value what short
  offered="" valued=" "
  while IFS=$'\t' read -r long value what short; do
    offered+=" $long"
    [[ $value == value ]] && valued+="${long%=} ${short:+$short }"
  done < <(_gravlin_levels_ask options "$@")
}

_gravlin_levels() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local file=gravlin.bin command="" option="" offered valued i word name what

  _gravlin_levels_options
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [[ $valued == *" $word "* ]]; then
      [[ ${COMP_WORDS[i + 1]} == = ]] && ((i++))
      [[ $word == -f || $word == --file ]] && ((i + 1 < COMP_CWORD)) && file=${COMP_WORDS[i + 1]}
      ((i++))
      continue
    fi
    case $word in
      -f?*) file=${word#-f} ;;
      --*) [[ ${COMP_WORDS[i + 1]} == = ]] && ((i += 2)) ;;  # "--color=always"
      -*) ;;
      *) [[ -n $command ]] || { command=$word; _gravlin_levels_options "$command"; } ;;
    esac
  done

  # "--format=js" reaches us as "--format" "=" "js".
  local joined=""
  if [[ $cur == = ]]; then
    option=$prev joined=yes cur=""
  elif [[ $prev == = ]]; then
    option=${COMP_WORDS[COMP_CWORD - 2]} joined=yes
  else
    option=$prev
  fi
  if [[ -n $joined || $valued == *" $option "* ]]; then
    case $option in
      -f | --file | --from) COMPREPLY=($(compgen -f -- "$cur")) ;;
      -o | --output | --png) COMPREPLY=($(compgen -f -X '!*.[pP][nN][gG]' -- "$cur") $(compgen -d -S / -- "$cur")) ;;
      --columns) COMPREPLY=($(compgen -W "auto" -- "$cur")) ;;
      --split) COMPREPLY=($(compgen -d -S / -- "$cur")); compopt -o nospace 2>/dev/null ;;
      --format) COMPREPLY=($(compgen -W "table tsv json" -- "$cur")) ;;
      --color) COMPREPLY=($(compgen -W "auto always never" -- "$cur")) ;;
    esac
    return 0
  fi

  if [[ $cur == -* && $cur != -[0-9]* ]]; then
    COMPREPLY=($(compgen -W "$offered" -- "$cur"))
    [[ ${#COMPREPLY[@]} == 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
    return 0
  fi

  if [[ -z $command || $command == help ]]; then
    local commands=""
    while IFS=$'\t' read -r name what; do commands+=" $name"; done < <(_gravlin_levels_ask commands)
    COMPREPLY=($(compgen -W "$commands" -- "$cur"))
    return 0
  fi

  COMPREPLY=($(compgen -W "$(_gravlin_levels_ask levels "$file")" -- "$cur"))
  # Documents, texts of single levels and folders of them; the files diff
  # compares; the data file textconv reads, the files merge takes.
  case $command in
    import | diff) COMPREPLY+=($(compgen -f -- "$cur")) ;;
    textconv | merge) COMPREPLY=($(compgen -f -- "$cur")) ;;
  esac
  return 0
}

complete -F _gravlin_levels gravlin-levels
