#!/usr/bin/env bash
# Builds the release once more, in another folder, later, in another time
# zone, with another umask and, when run as root, as another user (nobody),
# and compares it byte for byte with the build in FIRST: each PROGRAM (the
# program as linked and as stripped, paths in the build as build-release.sh
# takes them), each archive (the cadclean-*.zip, or the cadclean-*.tar.gz
# and the Debian package cadclean_*.deb) and its SHA-256. A difference fails with the first offset at
# which the two files differ.
#
#   reproducible-test.sh PRESET SOURCE FIRST SECOND PROGRAM...
#
# Not run as root, the second build is this user's own: a difference still
# fails, but the same bytes end in exit code 77 (skipped), since another
# builder's archive was not made.
set -euo pipefail
case "${1:-}" in
  -h|--help) awk 'NR > 1 { if (!/^#/) exit; sub(/^# ?/, ""); print }' "$0"; exit 0 ;;
esac
if [ $# -lt 5 ]; then
  echo "usage: reproducible-test.sh PRESET SOURCE FIRST SECOND PROGRAM..." >&2
  exit 2
fi
preset=$1 source=$(realpath "$2") first=$3 second=$(realpath -m "$4")
shift 4
programs=("$@")
here=$(cd "$(dirname "$0")" && pwd)

shopt -s nullglob
archives=()
for found in "$first"/cadclean-*.zip "$first"/cadclean-*.tar.gz "$first"/cadclean_*.deb; do
  archives+=("$(basename "$found")")
done
if [ ${#archives[@]} -eq 0 ]; then
  echo "reproducible-test: no release archive in $first" >&2
  exit 1
fi

# The other builder: nobody, with a home of its own for git, which reads
# another user's checkout only when told it is safe. It must be able to read
# the sources and write the second build's folder.
as_builder=()
if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1; then
  home=$(mktemp -d "${TMPDIR:-/tmp}/cadclean-builder.XXXXXX")
  trap 'rm -rf "$home"' EXIT
  trap 'exit 130' INT TERM
  printf '[safe]\n\tdirectory = *\n' >"$home/.gitconfig"
  mkdir -p "$second"
  find "$second" -mindepth 1 -delete
  chown nobody: "$home" "$second"
  as_builder=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups env HOME="$home")
  if ! "${as_builder[@]}" sh -c 'test -r "$1/CMakeLists.txt" && test -x "$1" && test -w "$2"' - "$source" "$second"; then
    echo "skipped: nobody cannot read $source or write $second, so no other user can build it here"
    exit 77
  fi
fi

(umask 077; TZ=CST-8 "${as_builder[@]+"${as_builder[@]}"}" "$here/build-release.sh" "$preset" "$source" "$second" "${programs[@]}")

echo "first build: $first, ${archives[0]} made $(stat -c %y "$first/${archives[0]}")"
echo "second build: $second, ${archives[0]} made $(stat -c '%y by %U' "$second/${archives[0]}" 2>/dev/null || echo never)"
failed=0
for file in "${programs[@]}" "${archives[@]}" "${archives[@]/%/.sha256}"; do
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
if [ $failed -eq 0 ] && [ ${#as_builder[@]} -eq 0 ]; then
  echo "skipped: the same bytes, but the second build is the test's own user's ($(id -un)): a build as another user needs root and the user nobody"
  exit 77
fi
exit $failed
