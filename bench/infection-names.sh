#!/usr/bin/env bash
# Prints the names the Linux clean looks for, one to a line, as the program
# itself gives them in its --help (the paragraph after "named like an
# AutoCAD virus file ...:", up to the blank line), so that the benchmark and
# its test never hold a copy of the list.
#
#   infection-names.sh PROGRAM
#
# Fails (exit 1) when the paragraph is missing or holds a name with a
# character that a find pattern or a regular expression would read as more
# than itself.
set -euo pipefail
program=${1:?usage: infection-names.sh PROGRAM}
help_text=$("$program" --help) || { echo "infection-names: $program --help failed" >&2; exit 1; }
names=$(awk '/named like/ { found = 1 } found && seen && /^$/ { exit }
  found && seen { print } found && /:$/ { seen = 1 }' <<<"$help_text" | tr ' ' '\n' | sed '/^$/d')
[ -n "$names" ] || { echo "infection-names: no names found in $program --help" >&2; exit 1; }
while read -r name; do
  [[ $name =~ ^[A-Za-z0-9_.-]+$ ]] || { echo "infection-names: an unexpected name in $program --help: '$name'" >&2; exit 1; }
done <<<"$names"
echo "$names"
