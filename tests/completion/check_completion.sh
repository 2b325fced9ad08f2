#!/usr/bin/env bash
# The bash completion as bash calls it: the completion function, sourced from
# completions/VAVUveve.bash, with COMP_WORDS and COMP_CWORD as bash sets them
# for a command line (bash splits "--format=" at its "="), and COMPREPLY
# checked against the words a user should be offered.
#
#   check_completion.sh PROGRAM COMPLETION_FILE
set -uo pipefail
program=$(realpath "$1")
completion_file=$2

# shellcheck source=/dev/null
source "$completion_file" || exit 1
failures=0

fail() {
  printf 'FAIL: %s\n' "$*"
  failures=$((failures + 1))
}

# The sorted words of COMPREPLY after completing the words given, the last
# one being completed.
complete_words() {
  COMP_WORDS=("$program" "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _vavuveve
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//'
}

# Case: the words typed, then what must be offered.
expect() {
  local offered expected=${*: -1}
  offered=$(complete_words "${@:1:$#-1}")
  if [ "$offered" != "$expected" ]; then
    fail "completing '${*:1:$#-1}': offered '$offered', expected '$expected'"
  fi
}

if [ "$(complete -p VAVUveve 2>/dev/null)" != "complete -F _vavuveve VAVUveve" ]; then
  fail "the file does not register _vavuveve for VAVUveve"
fi

# The forms, after "--format=" as bash splits it, after "--format=" as one
# word, and after "--format" as the next argument.
expect --format = "ans ansi bbs csv html json prom text"
expect --format = a "ans ansi"
expect --format = ansi "ansi"
expect --format = t "text"
expect --format = p "prom"
expect --format=h "--format=html"
expect --format "" "ans ansi bbs csv html json prom text"
expect STATS.ANS --format j "json"
expect --format = c "csv"
# No value is guessed for --colors=.
expect --colors = ""
# The forms that take charts after "--charts=", the last of a list with
# commas between; "--charts" alone takes no value from the next word.
expect --charts = "ans ansi bbs text"
expect --charts = b "bbs"
expect --charts = bbs,a "bbs,ans bbs,ansi"
expect --charts = bbs,ans, "bbs,ans,ans bbs,ans,ansi bbs,ans,bbs bbs,ans,text"
expect --charts=t "--charts=text"
expect --charts=bbs,t "--charts=bbs,text"
expect --charts=h ""

# Options: those of --help.
expect --f "--format="
expect --ve "--version"
expect --he "--help"
expect --ch "--charts --charts= --check"
expect --dir "--directory="
expect --out "--output="
help_text=$("$program" --help)
offered=$(complete_words -)
for option in --format= --view --colors= --charts --charts= -o --output= \
  -C --directory= -h --help --version --; do
  if [[ " $offered " != *" $option "* ]]; then
    fail "'-' does not offer $option (offered: $offered)"
  fi
done
for option in $offered; do
  if [[ $help_text != *"  ${option%=}"* && $help_text != *", ${option%=}"* ]]; then
    fail "'-' offers $option, which --help does not list"
  fi
done

# File names: the report's, --view's, and after "--" even one like an option.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
touch -- STATS.ANS SAMPLE.ANS -x --fast
mkdir GFILES
expect S "SAMPLE.ANS STATS.ANS"
expect --view ST "STATS.ANS"
expect --charts ST "STATS.ANS"
expect --format = ansi G "GFILES"
expect -- - "--fast -x"
expect -- --f "--fast"

if [ "$failures" -ne 0 ]; then
  printf '%d failed\n' "$failures"
  exit 1
fi
echo "check_completion: passed"
