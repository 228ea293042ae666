#!/usr/bin/env bash
# Builds the release once more, in another folder, later, in another time
# zone and with another umask, and compares it byte for byte with the build
# in FIRST: the program as linked, the stripped program, the zip and the
# zip's SHA-256. A difference fails with the first offset at which the two
# files differ.
#
#   reproducible-test.sh PRESET SOURCE FIRST SECOND
set -euo pipefail
if [ $# -ne 4 ]; then
  echo "usage: reproducible-test.sh PRESET SOURCE FIRST SECOND" >&2
  exit 2
fi
preset=$1 source=$2 first=$3 second=$4
here=$(cd "$(dirname "$0")" && pwd)

shopt -s nullglob
zips=("$first"/cadclean-*.zip)
if [ ${#zips[@]} -ne 1 ]; then
  echo "reproducible-test: expected one release zip in $first, found ${#zips[@]}" >&2
  exit 1
fi
zip=$(basename "${zips[0]}")

(umask 077; TZ=CST-8 "$here/build-release.sh" "$preset" "$source" "$second")

echo "first build: $first, zip made $(stat -c %y "$first/$zip")"
echo "second build: $second, zip made $(stat -c %y "$second/$zip" 2>/dev/null || echo never)"
failed=0
for file in ui/cadclean.exe release/cadclean.exe "$zip" "$zip.sha256"; do
  if [ ! -f "$second/$file" ]; then
    echo "FAIL: the second build made no $file" >&2
    failed=1
    continue
  fi
  # "A B differ: byte N, line L" ("char N" in older diffutils; N counts
  # from 1), or "cmp: EOF on A after byte N" when one file is the start of
  # the other.
  if difference=$(LC_ALL=C cmp -- "$first/$file" "$second/$file" 2>&1); then
    echo "same: $file ($(stat -c %s "$first/$file") bytes)"
    continue
  fi
  failed=1
  if [[ $difference =~ differ:\ (byte|char)\ ([0-9]+) ]]; then
    offset=$((BASH_REMATCH[2] - 1))
  elif [[ $difference =~ EOF\ on\ .*\ after\ byte\ ([0-9]+) ]]; then
    offset=${BASH_REMATCH[1]}
  else
    echo "FAIL: $file: $difference" >&2
    continue
  fi
  printf 'FAIL: %s differs between the two builds from offset %d (0x%x) on\n' "$file" "$offset" "$offset" >&2
done
exit $failed
