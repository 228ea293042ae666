#!/usr/bin/env bash
# Checks the Linux release tarball from its bytes alone, as a Linux user
# receives it: its gzip header, its entries (one folder, their order,
# modes, owners and times), the program inside (static-pie x86_64,
# hardened, stripped, running from the unpacked folder), the README and the
# licence, the program's SHA-256 and the tarball's own beside it.
#
#   check-release-linux.sh --tarball TARBALL --source SOURCE --linked PROGRAM
#                          [--object FILE]... [--absent TEXT]...
#
# Every entry must bear the time of SOURCE's last commit. PROGRAM is the
# program as linked, before stripping; each --object FILE (an object or a
# static library the program is linked from) must have been compiled with
# stack protection, and one of them must call glibc's checked functions;
# each --absent TEXT (a build or source folder) must appear in neither
# program.
set -euo pipefail
usage() {
  echo "usage: check-release-linux.sh --tarball TARBALL --source SOURCE --linked PROGRAM [--object FILE]... [--absent TEXT]..." >&2
  exit 2
}
tarball='' source='' linked='' objects=() absent=()
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || usage
  case "$1" in
    --tarball) tarball=$2 ;; --source) source=$2 ;; --linked) linked=$2 ;; --object) objects+=("$2") ;;
    --absent) absent+=("$2") ;;
    *) usage ;;
  esac
  shift 2
done
[ -n "$tarball" ] && [ -n "$source" ] && [ -n "$linked" ] || usage
[ -f "$tarball" ] || { echo "check-release-linux: no tarball at $tarball" >&2; exit 1; }
tarball=$(realpath "$tarball")
name=$(basename "$tarball" .tar.gz)

source "$(dirname "${BASH_SOURCE[0]}")/check-common.sh"

sum_beside_matches "$tarball" || fail "$name.tar.gz.sha256 does not match the tarball"

# The gzip header: deflate, no flags (so no file name of the builder's), no
# time (bytes 4 to 7), no text of gzip's own.
header=$(gzip_header "$tarball")
[ "${header:0:16}" = 1f8b080000000000 ] || fail "the gzip header holds a name, a time or flags: ${header:0:16}"

# One folder named after the tarball, then its files in name order; owner
# and group as numbers alone (tar shows names where the tarball holds any),
# the modes of a program and of texts, and the commit's time on every entry.
when=$(commit_time "$source" '%Y-%m-%d %H:%M:%S')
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
sum_beside_matches "$program" || fail "cadclean.sha256 does not match cadclean"

# One file for any x86_64 Linux: no interpreter and no library named, so
# no library of the machine's is loaded; stripped of every symbol.
readelf -h "$program" | grep -qE '^ +Machine: +Advanced Micro Devices X86-64$' || fail "cadclean is not an x86_64 program"
! readelf -lW "$program" | grep -q INTERP || fail "cadclean names a dynamic loader"
! readelf -dW "$program" | grep -q '(NEEDED)' || fail "cadclean needs libraries:"$'\n'"$(readelf -dW "$program")"

# Hardened: static-pie (type DYN, flagged PIE, relocating itself), full
# RELRO (a GNU_RELRO segment, bound now), a stack that is not executable.
for file in "$program" "$linked"; do
  [ "$(readelf -h "$file" | awk '/^ +Type:/ { print $2 }')" = DYN ] ||
    fail "$file is not position-independent (ELF type $(readelf -h "$file" | awk '/^ +Type:/ { print $2 }'))"
  readelf -dW "$file" | grep -qE '\(FLAGS_1\) +Flags:.* PIE' || fail "$file is not flagged PIE"
  readelf -dW "$file" | grep -qE '\(FLAGS\) +.*BIND_NOW' || fail "$file is not bound now (-z now)"
  readelf -lW "$file" | grep -qE '^ +GNU_RELRO ' || fail "$file has no GNU_RELRO segment (-z relro)"
  stack=$(readelf -lW "$file" | awk '$1 == "GNU_STACK" { print $7 }')
  [ "$stack" = RW ] || fail "$file's stack is not plain read-write (GNU_STACK ${stack:-missing})"
done
# The canary's failure and glibc's checked functions (__fprintf_chk and the
# like) linked in. In a static program every function is defined, glibc's
# own canary too, so the objects of our own code are checked below.
symbols=$(readelf -sW "$linked" | awk '$4 == "FUNC" { print $8 }')
grep -qx __stack_chk_fail <<<"$symbols" || fail "$linked holds no __stack_chk_fail"
grep -qxE '__[a-z0-9]+_chk' <<<"$symbols" || fail "$linked holds no checked function (__*_chk)"
checked=0
for object in "${objects[@]}"; do
  undefined=$(readelf -sW "$object" | awk '$7 == "UND" { print $8 }')
  grep -qx __stack_chk_fail <<<"$undefined" || fail "$object was compiled without stack protection"
  ! grep -qxE '__[a-z0-9]+_chk' <<<"$undefined" || checked=1
done
[ ${#objects[@]} -eq 0 ] || [ $checked -eq 1 ] ||
  fail "no object of ours calls a checked function (__*_chk): not compiled with _FORTIFY_SOURCE"
# Debian's own verdict, where it can see: hardening-check looks for canaries
# and checked functions among the symbols a program imports, and for PIE in
# the header a dynamic loader reads, none of which a static program has. So
# the program for RELRO and binding, the objects for the rest.
if command -v hardening-check >/dev/null; then
  hardening-check --nopie --nostackprotector --nofortify --nocfprotection "$linked" >"$work/hardening" ||
    fail "hardening-check on the program:"$'\n'"$(cat "$work/hardening")"
  for object in "${objects[@]}"; do
    hardening-check "$object" >"$work/hardening" || true
    grep -qE '^ Stack protected: yes' "$work/hardening" ||
      fail "hardening-check on $object:"$'\n'"$(cat "$work/hardening")"
  done
else
  fail "hardening-check is missing (apt-get install devscripts, or tools/install-deps.sh)"
fi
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
expect_version ./cadclean 2.3 env --chdir="$folder" ./cadclean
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

finish "$name.tar.gz: header, entries, static program, README, licence and sums as expected"
