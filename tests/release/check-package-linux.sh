#!/usr/bin/env bash
# Checks the Debian package of the Linux clean from its bytes, as a Debian
# maintainer would: its SHA-256, its control fields (no dependency, the
# installed size dpkg would compute), its entries (paths, modes, owner root,
# the commit's time), the files inside (the release's program, the page and
# the changelog compressed with no name or time, the DEP-5 copyright with
# the licence, md5sums), lintian (no error, no warning but those overridden
# with a reason), then installs it with dpkg into a throwaway root, runs it
# from there and purges it, leaving this machine's package database as it
# was.
#
#   check-package-linux.sh --deb DEB --source SOURCE --program PROGRAM --page PAGE --version VERSION
#
# PROGRAM is the stripped program of the release, PAGE the manual page the
# build wrote; SOURCE the sources whose last commit gives every entry's time.
set -euo pipefail
usage() {
  echo "usage: check-package-linux.sh --deb DEB --source SOURCE --program PROGRAM --page PAGE --version VERSION" >&2
  exit 2
}
deb='' source='' program='' page='' version=''
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || usage
  case "$1" in
    --deb) deb=$2 ;; --source) source=$2 ;; --program) program=$2 ;; --page) page=$2 ;; --version) version=$2 ;;
    *) usage ;;
  esac
  shift 2
done
[ -n "$deb" ] && [ -n "$source" ] && [ -n "$program" ] && [ -n "$page" ] && [ -n "$version" ] || usage
[ -f "$deb" ] || { echo "check-package-linux: no package at $deb" >&2; exit 1; }
deb=$(realpath "$deb")
name=$(basename "$deb")

source "$(dirname "${BASH_SOURCE[0]}")/check-common.sh"

sum_beside_matches "$deb" || fail "$name.sha256 does not match the package"
architecture=$(dpkg --print-architecture)
[ "$name" = "cadclean_${version}_$architecture.deb" ] || fail "the package is named $name"

# The control fields. No Depends: the program is static.
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = cadclean ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), the program is $version"
[ "$(field Architecture)" = "$architecture" ] || fail "Architecture: $(field Architecture)"
for relation in Depends Pre-Depends Recommends; do
  [ -z "$(field "$relation")" ] || fail "$relation: $(field "$relation") (a static program needs nothing)"
done
grep -qE '^glibc \(= [^)]+\)' <<<"$(field Built-Using | tr ',' '\n' | sed 's/^ //')" ||
  fail "Built-Using does not name the glibc the program holds: $(field Built-Using)"
for required in Maintainer Section Priority Description; do
  [ -n "$(field "$required")" ] || fail "no $required field"
done

# The entries: every folder and file, owner root, the commit's time.
when=$(commit_time "$source" '%Y-%m-%d %H:%M')
expected=$(
  for folder in '' usr/ usr/bin/ usr/share/ usr/share/bash-completion/ usr/share/bash-completion/completions/ \
      usr/share/doc/ usr/share/doc/cadclean/ usr/share/lintian/ usr/share/lintian/overrides/ \
      usr/share/man/ usr/share/man/man1/; do
    echo "drwxr-xr-x root/root $when ./$folder"
  done
  echo "-rwxr-xr-x root/root $when ./usr/bin/cadclean"
  for file in usr/share/bash-completion/completions/cadclean usr/share/doc/cadclean/changelog.gz \
      usr/share/doc/cadclean/copyright usr/share/lintian/overrides/cadclean usr/share/man/man1/cadclean.1.gz; do
    echo "-rw-r--r-- root/root $when ./$file"
  done | sort -k5)
entries=$(TZ=UTC0 dpkg-deb --contents "$deb" | awk '{ print $1, $2, $4, $5, $6 }' | sort -k5)
[ "$entries" = "$(sort -k5 <<<"$expected")" ] ||
  fail "entries of $name:"$'\n'"$entries"$'\n'"expected:"$'\n'"$(sort -k5 <<<"$expected")"

root=$work/extracted
dpkg-deb --extract "$deb" "$root"
dpkg-deb --control "$deb" "$work/control"
(cd "$root" && md5sum --check --status "$work/control/md5sums") || fail "md5sums does not match the files"
[ "$(wc -l <"$work/control/md5sums")" -eq "$(find "$root" -type f | wc -l)" ] || fail "md5sums does not list every file"
# Installed-Size as dpkg-gencontrol counts it: KiB per file rounded up, one
# per folder.
size=$(cd "$root" && find usr \( -type f -printf '%s\n' \) -o \( -type d -printf '1024\n' \) |
  awk '{ total += int(($1 + 1023) / 1024) } END { print total }')
[ "$(field Installed-Size)" = "$size" ] || fail "Installed-Size: $(field Installed-Size), the files take $size KiB"

cmp -s "$root/usr/bin/cadclean" "$program" || fail "usr/bin/cadclean is not the release's program $program"
# gzip -9n: deflate, no flags (no name), no time, "maximum compression".
for compressed in usr/share/man/man1/cadclean.1.gz usr/share/doc/cadclean/changelog.gz; do
  header=$(gzip_header "$root/$compressed")
  [ "${header:0:16}" = 1f8b080000000000 ] && [ "${header:16:2}" = 02 ] ||
    fail "$compressed has a name, a time or flags in its gzip header, or was not made with -9: $header"
done
gzip -dc "$root/usr/share/man/man1/cadclean.1.gz" | cmp -s - "$page" || fail "the packed manual page is not $page"
cmp -s "$root/usr/share/bash-completion/completions/cadclean" "$source/release/linux/completion.bash" ||
  fail "the packed completion is not release/linux/completion.bash"
[ "$(gzip -dc "$root/usr/share/doc/cadclean/changelog.gz" | dpkg-parsechangelog -l - -S Version)" = "$version" ] ||
  fail "the changelog's last entry is not $version"

# The copyright file: machine-readable (DEP-5), the licence's text in it.
copyright=$root/usr/share/doc/cadclean/copyright
head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright is not in the machine-readable format"
grep -qx 'License: Expat' "$copyright" || fail "copyright names no Expat (MIT) licence"
licence_text=$(sed -n '/^Copyright/,$p' "$source/LICENSE" | tail -n +2 | grep . | tr -s ' \n' ' ')
packed_text=$(sed -n '/^License: Expat$/,$p' "$copyright" | tail -n +2 | grep -v '^ \.$' | sed 's/^ //' | tr -s ' \n' ' ')
[ "$licence_text" = "$packed_text" ] || fail "copyright does not hold the text of LICENSE"
grep -q "^Copyright: .*$(sed -n 's/^Copyright (c) //p' "$source/LICENSE")" "$copyright" ||
  fail "copyright does not name the holder of LICENSE"

# lintian as the archive runs it, overrides honoured (--show-overrides would
# count them as failures): no error, no warning.
if lintian_output=$(lintian --fail-on error,warning --display-info --pedantic "$deb" 2>&1); then
  lintian_said=$(grep -v 'root privileges' <<<"$lintian_output" || true)
  echo "lintian: ${lintian_said:-no tag}"
else
  fail "lintian reports errors or warnings:"$'\n'"$lintian_output"
fi

# Installed and purged again in a throwaway root of its own: its own
# package database and log, so that this machine's stay as they were.
machine_state() { md5sum /var/lib/dpkg/status 2>/dev/null; ls -l /var/log/dpkg.log 2>/dev/null; ls /usr/bin/cadclean 2>/dev/null; true; }
before=$(machine_state)
target=$work/root
mkdir -p "$target/var/lib/dpkg/updates" "$target/var/lib/dpkg/info"
: >"$target/var/lib/dpkg/status"
as_dpkg() { dpkg --root="$target" --log="$work/dpkg.log" --force-not-root "$@"; }
if as_dpkg --install "$deb" >"$work/install.log" 2>&1; then
  status=$(as_dpkg --status cadclean | sed -n 's/^Status: //p')
  [ "$status" = "install ok installed" ] || fail "after dpkg --install: Status: $status"
  listed=$(as_dpkg --listfiles cadclean | grep -c '^/usr/')
  [ "$listed" -ge 5 ] || fail "dpkg --listfiles lists $listed paths"
  expect_version "the installed cadclean" "$version" "$target/usr/bin/cadclean"
  expect_page_found "$target/usr/share/man" "$target/usr/share/man/man1/cadclean.1.gz" "installed"
  as_dpkg --purge cadclean >>"$work/install.log" 2>&1 || fail "dpkg --purge failed:"$'\n'"$(cat "$work/install.log")"
  left=$(cd "$target" && find . -mindepth 1 -path ./var -prune -o -print)
  [ -z "$left" ] || fail "left after dpkg --purge:"$'\n'"$left"
  [ -z "$(as_dpkg --status cadclean 2>/dev/null | sed -n 's/^Status: //p' | grep -v 'not-installed')" ] ||
    fail "cadclean is still known after dpkg --purge"
else
  fail "dpkg --install into a throwaway root failed:"$'\n'"$(cat "$work/install.log")"
fi
[ "$(machine_state)" = "$before" ] || fail "this machine's package database or log changed"

finish "$name: fields, entries, files, lintian, installed and purged as expected"
