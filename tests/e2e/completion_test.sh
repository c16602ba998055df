#!/usr/bin/env bash
# The bash completion as bash-completion runs it: each command line is split
# as readline splits it, the completion function is called, and what it
# offers is compared with what it should: options, --format and --tempo
# words, bundled set names, tunes and configurations by extension, the kit's
# entries.
#   completion_test.sh COMPLETION-SCRIPT PROGRAM-FOLDER
#   PROGRAM-FOLDER: where chiptape-kit lies, beside the bundled sets.
set -uo pipefail
script=$1
PATH=$(realpath "$2"):$PATH
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion
# shellcheck disable=SC1090
source "$script"

# offered LINE: what the completion offers for LINE (the cursor at its end),
# sorted, on one line. Words split at white space and at "=", as readline's
# COMP_WORDBREAKS does.
offered() {
  local line=$1
  local -a parts=()
  read -r -a parts <<<"$line"
  [[ $line == *" " ]] && parts+=("")
  COMP_WORDS=()
  local part
  for part in "${parts[@]}"; do
    if [[ $part == *=* ]]; then
      COMP_WORDS+=("${part%%=*}" "=" "${part#*=}")
    else
      COMP_WORDS+=("$part")
    fi
  done
  # "--format=" ends on "=" and an empty word after it.
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  _chiptape "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
  printf '%s\n' "${COMPREPLY[@]}" | sed 's|/$||' | sort | tr '\n' ' ' | sed 's/ $//'
}

expect() {
  local got
  got=$(offered "$1")
  [ "$got" = "$2" ] || fail "'$1' offered '$got', not '$2'"
}

cd "$tmp" || exit 1
touch game.nsf other.nsfe list.m3u set.cfg notes.txt
mkdir folder

# Options, from the tables.
expect "chiptape-render --fo" "--format="
expect "chiptape --st" "--stats"
expect "chiptape-kit --li" "--list-sets"
expect "chiptape-render -" "$(printf '%s\n' ${_chiptape_options[chiptape-render]} | sort | tr '\n' ' ' | sed 's/ $//')"
# Values: words, set names, files and folders.
expect "chiptape-render --format " "flac mp3 ogg opus wav"
expect "chiptape-render --format=o" "ogg opus"
expect "chiptape --tempo " "720 header"
expect "chiptape-kit --sound " "console spec"
expect "chiptape --set " "demo gm gm-console"
expect "chiptape-render --set=d" "demo"
expect "chiptape-render -o " "folder game.nsf list.m3u notes.txt other.nsfe set.cfg"
expect "chiptape-kit -o " "folder"
expect "chiptape-render --track " ""
# Operands: a tune, then a configuration; an option's value is no operand.
expect "chiptape " "folder game.nsf list.m3u other.nsfe"
expect "chiptape game.nsf " "folder set.cfg"
expect "chiptape-render -o out.wav --set gm " "folder game.nsf list.m3u other.nsfe"
expect "chiptape-render --check " "folder game.nsf list.m3u other.nsfe set.cfg"
expect "chiptape game.nsf set.cfg " ""
# The kit's ENTRY=FILE words.
expect "chiptape-kit -o out Tri" "Triangle="
expect "chiptape-kit -o out Square=" "folder game.nsf list.m3u notes.txt other.nsfe set.cfg"
echo "completion_test: passed"
