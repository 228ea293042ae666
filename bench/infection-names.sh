#!/usr/bin/env bash
# Prints the names the Linux clean looks for, one to a line, as the program
# itself gives them (--names), so that the benchmark and its test never hold
# a copy of the list.
#
#   infection-names.sh PROGRAM
#
# Fails (exit 1) when the program prints no name or a name with a
# character that a find pattern or a regular expression would read as more
# than itself.
set -euo pipefail
program=${1:?usage: infection-names.sh PROGRAM}
names=$("$program" --names) || { echo "infection-names: $program --names failed" >&2; exit 1; }
[ -n "$names" ] || { echo "infection-names: $program --names printed no name" >&2; exit 1; }
while read -r name; do
  [[ $name =~ ^[A-Za-z0-9_.-]+$ ]] || { echo "infection-names: an unexpected name from $program --names: '$name'" >&2; exit 1; }
done <<<"$names"
echo "$names"
