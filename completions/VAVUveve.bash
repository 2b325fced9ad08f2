# bash completion for VAVUveve: the options its --help lists, the forms
# after --format and --charts=, and file names for the report's name and
# --view's file.
# Installed as /usr/share/bash-completion/completions/VAVUveve; to try it
# without installing, `source completions/VAVUveve.bash`.

# The options in the program's own --help: the first column of each line
# that starts with an option (alone on its line when it is long),
# "--format=FORMAT" given as "--format=", "--charts[=FORMS]" as "--charts"
# and "--charts=".
_vavuveve_options() {
  "$1" --help 2>/dev/null | sed -n 's/^  \([-/][^ ]*\( [A-Z][A-Z]*\)\{0,1\}\(, [-/][^ ]*\)*\)\(  .*\)\{0,1\}$/\1/p' |
    sed 's/, /\n/g; s/ [A-Z]*$//; s/^\(.*\)\[=.*/\1\n\1=/; s/=.*/=/'
}

_vavuveve_forms="bbs ansi html text ans json prom csv"
# The forms --charts= takes, in a list with commas between.
_vavuveve_chart_forms="bbs ansi text ans"

# Offers the forms --charts= takes for the last of the list $1, each after
# $2 and the names before it.
_vavuveve_chart_reply() {
  local last=${1##*,}
  _vavuveve_reply "$last" "$_vavuveve_chart_forms" "$2${1%"$last"}"
  compopt -o nospace 2>/dev/null
}

# Sets COMPREPLY to the words of $2 that start with $1, each after $3.
_vavuveve_reply() {
  local word
  COMPREPLY=()
  for word in $2; do
    if [[ $word == "$1"* ]]; then
      COMPREPLY+=("$3$word")
    fi
  done
}

_vavuveve() {
  local program=${COMP_WORDS[0]} cur=${COMP_WORDS[COMP_CWORD]} prev="" before=""
  local i options_ended=0
  if ((COMP_CWORD > 0)); then
    prev=${COMP_WORDS[COMP_CWORD - 1]}
  fi
  if ((COMP_CWORD > 1)); then
    before=${COMP_WORDS[COMP_CWORD - 2]}
  fi
  # bash splits "--format=an" at the "=" (COMP_WORDBREAKS): the words are
  # then "--format" "=" "an"; without that split, "--format=an" is one.
  if [[ $cur == = && $prev == --format ]]; then
    _vavuveve_reply "" "$_vavuveve_forms" ""
    return
  fi
  if [[ $prev == = && $before == --format ]] || [[ $prev == --format ]]; then
    _vavuveve_reply "$cur" "$_vavuveve_forms" ""
    return
  fi
  if [[ $cur == --format=* ]]; then
    _vavuveve_reply "${cur#--format=}" "$_vavuveve_forms" "--format="
    return
  fi
  if [[ $cur == = && $prev == --charts ]]; then
    _vavuveve_chart_reply "" ""
    return
  fi
  if [[ $prev == = && $before == --charts ]]; then
    _vavuveve_chart_reply "$cur" ""
    return
  fi
  if [[ $cur == --charts=* ]]; then
    _vavuveve_chart_reply "${cur#--charts=}" "--charts="
    return
  fi
  if [[ $cur == = || $prev == = ]]; then
    # The value of --colors=, which is the user's to write.
    COMPREPLY=()
    return
  fi
  for ((i = 1; i < COMP_CWORD; i++)); do
    if [[ ${COMP_WORDS[i]} == -- ]]; then
      options_ended=1
      break
    fi
  done
  if [[ $cur == -* && $options_ended == 0 ]]; then
    _vavuveve_reply "$cur" "$(_vavuveve_options "$program")" ""
    if [[ ${#COMPREPLY[@]} == 1 && ${COMPREPLY[0]} == *= ]]; then
      compopt -o nospace 2>/dev/null
    fi
    return
  fi
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}

complete -F _vavuveve VAVUveve
