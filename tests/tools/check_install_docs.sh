#!/usr/bin/env bash
# cmake --install puts the manual and the bash completion in place; the manual renders
# without warnings and the completion offers the commands, options and formats.
# Usage: check_install_docs.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

manual=$prefix/share/man/man1/qaw.1.gz
completion=$prefix/share/bash-completion/completions/qaw
[ -f "$manual" ] || { echo "no manual at $manual"; exit 1; }
[ -f "$completion" ] || { echo "no completion at $completion"; exit 1; }
warnings=$(MANWIDTH=80 man --warnings -l "$manual" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "manual warnings: $warnings"; exit 1; }
MANWIDTH=200 man -l "$manual" 2>/dev/null | grep -q -- '--files-from FILE' ||
  { echo "manual lacks --files-from"; exit 1; }

# complete LINE: what the completion offers at the end of LINE
complete_line() {
  bash -c 'source /usr/share/bash-completion/bash_completion; source "$1"
    COMP_LINE=$2; COMP_POINT=${#COMP_LINE}; read -ra COMP_WORDS <<<"$COMP_LINE"
    [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _qaw; echo "${COMPREPLY[*]}"' _ "$completion" "$1"
}
expect() {
  local got
  got=$(complete_line "$1")
  [ "$got" = "$2" ] || { echo "completing '$1': got '$got', expected '$2'"; exit 1; }
}
expect "qaw c" "convert check"
expect "qaw convert --res" "--resume"
expect "qaw convert --re" "--recursive --report --resume"
expect "qaw convert -t " "text txt html odt events"
expect "qaw check --j" "--json"
expect "qaw convert --sa" "--salvage"
expect "qaw s" "salvage"

# Every command, option and format the installed qaw takes (its --help, whose formats come
# from render's table) is in the manual and offered by the completion: the recipes for a
# new command or output format end here.
qaw=$prefix/bin/qaw
page=$(MANWIDTH=200 man -l "$manual" 2>/dev/null)
words() { tr ' ' '\n' <<<"$1" | grep -v '^$' | sort -u; }
missing() { comm -23 <(words "$1") <(words "$2"); }
commands=$("$qaw" --help | sed -n '/^Subcommands:/,/^$/p' | awk 'NR > 1 && NF { print $1 }')
[ -n "$commands" ] || { echo "no commands in qaw --help"; exit 1; }
lacking=$(missing "$commands" "$(complete_line "qaw ")")
[ -z "$lacking" ] || { echo "completion lacks the commands: $lacking"; exit 1; }
for command in $commands; do
  grep -qE "^ +qaw( \[[^]]*\])* $command( |$)" <<<"$page" ||
    { echo "manual's synopsis lacks qaw $command"; exit 1; }
  options=$("$qaw" "$command" --help | sed -n '/^Options:/,/^$/p' |
    grep -oE '^ +-[^ ]+' | tr ',' ' ' | sed 's/^ *-h //')  # -h: --help's short name
  lacking=$(missing "$options" "$(complete_line "qaw $command -")")
  [ -z "$lacking" ] || { echo "completion of qaw $command lacks: $lacking"; exit 1; }
  for option in $options; do
    [[ $option == -h || $option == --help ]] && continue
    grep -qE -- "(^|[^-[:alnum:]])$option([^-[:alnum:]]|$)" <<<"$page" ||
      { echo "manual lacks qaw $command $option"; exit 1; }
  done
done
formats=$("$qaw" convert --help | grep -oE -- '--to TEXT:\{[^}]*\}' | sed 's/.*{//; s/}//' | tr ',' ' ')
[ -n "$formats" ] || { echo "no formats in qaw convert --help"; exit 1; }
[ "$(words "$formats")" = "$(words "$(complete_line "qaw convert -t ")")" ] ||
  { echo "completion of --to offers '$(complete_line "qaw convert -t ")', qaw takes '$formats'"; exit 1; }
to=$(sed -n '/^ *-t, --to/,/^ *-o, --output/p' <<<"$page")
for format in $formats; do
  grep -qw -- "$format" <<<"$to" || { echo "manual's --to lacks $format"; exit 1; }
done
echo "manual and completion installed and working"
