#!/usr/bin/env bash
# The benchmark's floor walk finds exactly what find finds, in both of its
# ways of walking: every entry that is not a folder bearing one of the names
# the program gives in its --help, in any letter case; no folder bearing a
# name, nothing behind a link, no near miss.
#
#   floor-walk-test.sh FLOOR_WALK PROGRAM
set -euo pipefail
floor=$(realpath "${1:?floor walk}")
program=$(realpath "${2:?program}")
here=$(cd "$(dirname "$0")" && pwd)

root=$(mktemp -d "${TMPDIR:-/tmp}/cadclean-floor.XXXXXX")
trap 'rm -rf "$root"' EXIT
mapfile -t names < <(bash "$here/../../bench/infection-names.sh" "$program")

# A small tree: each name once in upper case, once as it is, at depths 1 to
# 4; near misses; folders bearing a name (walked, not listed); links bearing
# a name (listed, as the clean deletes them); a link to a folder outside
# holding a name (not followed); many entries in one folder, so that its
# listing takes more than one getdents64 call.
tree=$root/tree
outside=$root/outside
mkdir -p "$tree" "$outside"
touch "$outside/acad.lsp"
depth=0
for name in "${names[@]}"; do
  folder=$tree
  for level in $(seq 0 $((depth % 4))); do folder+=/level$level; done
  mkdir -p "$folder/${name^^}.d"
  touch "$folder/$name" "$folder/${name^^}.d/${name^^}" "$folder/x$name" "$folder/$name.bak"
  depth=$((depth + 1))
done
mkdir "$tree/acad.fas" "$tree/many"
touch "$tree/acad.fas/acad.vlx"
for i in $(seq 3000); do : >"$tree/many/drawing-with-a-long-name-$i.dwg"; done
touch "$tree/many/ACADDOC.lsp"
ln -s "$outside" "$tree/to-outside"
ln -s "$outside/acad.lsp" "$tree/level0/Acad.Lsp"
ln -s /nowhere "$tree/many/dwgrun.exe"

expression=()
for name in "${names[@]}"; do expression+=(${expression[@]+-o} -iname "$name"); done
LC_ALL=C find "$tree" ! -type d \( "${expression[@]}" \) | LC_ALL=C sort >"$root/expected"

failures=0
for way in depth-first --from-top; do
  options=()
  [ $way = depth-first ] || options=("$way")
  code=0
  "$floor" "${options[@]+"${options[@]}"}" "$tree" "${names[@]}" >"$root/found" 2>"$root/err" || code=$?
  LC_ALL=C sort -o "$root/found" "$root/found"
  if [ $code != 0 ] || ! diff -u "$root/expected" "$root/found" || [ -s "$root/err" ]; then
    echo "FAILED: floor_walk $way (exit code $code) against find:"
    cat "$root/err"
    failures=$((failures + 1))
  fi
done
[ "$(wc -l <"$root/expected")" -gt ${#names[@]} ] || { echo "FAILED: the tree holds too few names"; failures=$((failures + 1)); }
if [ $failures -gt 0 ]; then
  echo "floor-walk: $failures failed"
  exit 1
fi
echo "floor-walk: passed ($(wc -l <"$root/expected") files, both ways)"
