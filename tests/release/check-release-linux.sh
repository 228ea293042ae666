#!/usr/bin/env bash
# Checks the Linux release tarball from its bytes alone, as a Linux user
# receives it: its gzip header, its entries (one folder, their order,
# modes, owners and times), the program inside (static x86_64, stripped,
# running from the unpacked folder), the README and the licence, the
# program's SHA-256 and the tarball's own beside it.
#
#   check-release-linux.sh --tarball TARBALL --source SOURCE --linked PROGRAM [--absent TEXT]...
#
# Every entry must bear the time of SOURCE's last commit. PROGRAM is the
# program as linked, before stripping; each --absent TEXT (a build or source
# folder) must appear in neither program.
set -euo pipefail
usage() {
  echo "usage: check-release-linux.sh --tarball TARBALL --source SOURCE --linked PROGRAM [--absent TEXT]..." >&2
  exit 2
}
tarball='' source='' linked='' absent=()
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || usage
  case "$1" in
    --tarball) tarball=$2 ;; --source) source=$2 ;; --linked) linked=$2 ;; --absent) absent+=("$2") ;;
    *) usage ;;
  esac
  shift 2
done
[ -n "$tarball" ] && [ -n "$source" ] && [ -n "$linked" ] || usage
[ -f "$tarball" ] || { echo "check-release-linux: no tarball at $tarball" >&2; exit 1; }
tarball=$(realpath "$tarball")
name=$(basename "$tarball" .tar.gz)

export LC_ALL=C
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

(cd "$(dirname "$tarball")" && sha256sum --check --status "$name.tar.gz.sha256") ||
  fail "$name.tar.gz.sha256 does not match the tarball"

# The gzip header: deflate, no flags (so no file name of the builder's), no
# time (bytes 4 to 7), no text of gzip's own.
header=$(head -c 8 "$tarball" | od -An -tx1 | tr -d ' \n')
[ "$header" = 1f8b080000000000 ] || fail "the gzip header holds a name, a time or flags: $header"

# One folder named after the tarball, then its files in name order; owner
# and group as numbers alone (tar shows names where the tarball holds any),
# the modes of a program and of texts, and the commit's time on every entry.
when=$(TZ=UTC0 date -d "@$(git -C "$source" log -1 --format=%ct)" '+%Y-%m-%d %H:%M:%S')
expected=$(printf '%s 0/0 %s %s/%s\n' \
  drwxr-xr-x "$when" "$name" '' \
  -rw-r--r-- "$when" "$name" LICENSE \
  -rw-r--r-- "$when" "$name" README.txt \
  -rwxr-xr-x "$when" "$name" cadclean \
  -rw-r--r-- "$when" "$name" cadclean.sha256)
entries=$(TZ=UTC0 tar --full-time -tvzf "$tarball" | awk '{ print $1, $2, $4, $5, $6 }')
[ "$entries" = "$expected" ] || fail "entries of $name.tar.gz:"$'\n'"$entries"$'\n'"expected:"$'\n'"$expected"

tar -xzf "$tarball" -C "$work"
folder=$work/$name
program=$folder/cadclean
(cd "$folder" && sha256sum --check --status cadclean.sha256) || fail "cadclean.sha256 does not match cadclean"

# One file for any x86_64 Linux: no interpreter and no dynamic section, so
# no library of the machine's is loaded; stripped of every symbol.
readelf -h "$program" | grep -qE '^ +Machine: +Advanced Micro Devices X86-64$' || fail "cadclean is not an x86_64 program"
[ "$(readelf -h "$program" | awk '/^ +Type:/ { print $2 }')" = EXEC ] || fail "cadclean is not a plain static executable"
! readelf -lW "$program" | grep -q INTERP || fail "cadclean names a dynamic loader"
readelf -d "$program" | grep -q 'There is no dynamic section' || fail "cadclean has a dynamic section:"$'\n'"$(readelf -d "$program")"
sections=$(readelf -SW "$program" | grep -oE '\.(symtab|strtab|debug_[a-z]+)' | sort -u || true)
[ -z "$sections" ] || fail "cadclean is not stripped: "$sections
for file in "$program" "$linked"; do
  # Into a file first: grep -q ending the pipe early would fail strings.
  strings -a "$file" >"$work/strings"
  for text in "${absent[@]}"; do
    ! grep -qF -- "$text" "$work/strings" || fail "$file holds the build path $text"
  done
done

# Run as a person runs it from the unpacked folder.
version=$(cd "$folder" && ./cadclean --version) || fail "./cadclean --version failed"
[ "$version" = "cadclean 2.3" ] || fail "./cadclean --version says: $version"
help=$(cd "$folder" && ./cadclean --help) || fail "./cadclean --help failed"
grep -q '^usage: cadclean ' <<<"$help" || fail "./cadclean --help shows no usage"

# The README: plain ASCII text naming the commands and the exit codes it
# explains; the licence as it stands in the sources.
readme=$folder/README.txt
! LC_ALL=C grep -q '[^[:print:][:space:]]' "$readme" || fail "README.txt is not plain ASCII"
! grep -q $'\r' "$readme" || fail "README.txt has CRLF line ends"
for line in './cadclean --list /mnt/win' './cadclean /mnt/win' './cadclean --help'; do
  grep -qF -- "$line" "$readme" || fail "README.txt does not show $line"
done
for code in 0 1 2 130; do
  grep -qE "(^|[^0-9])$code([^0-9]|$)" "$readme" || fail "README.txt does not explain exit code $code"
done
cmp -s "$folder/LICENSE" "$source/LICENSE" || fail "LICENSE is not the sources' licence"

if [ $failed -eq 0 ]; then
  echo "$name.tar.gz: header, entries, static program, README, licence and sums as expected"
fi
exit $failed
