#!/usr/bin/env bash
# Makes the Debian package of the Linux clean, cadclean_VERSION_ARCH.deb,
# with the same bytes for every builder of the same commit:
#
#   make-deb.sh --build BUILD --source SOURCE --compiler CXX --version VERSION --output DEB
#
# What `cmake --install BUILD --prefix /usr` installs (the stripped program,
# the manual page, the bash completion) is laid out in a folder of its own,
# the page compressed as Debian has it (gzip -9n), beside the copyright file
# (release/linux/debian/copyright with the licence of SOURCE/LICENSE) and the
# changelog (release/linux/debian/changelog, whose last entry must be
# VERSION), and lintian's overrides with their reasons. The control file gets the installed size and, since the program
# holds static copies of them, the Debian sources of the C and C++ libraries
# CXX links (Built-Using). dpkg-deb packs it with owner root, every file at
# the commit's time (SOURCE_DATE_EPOCH wins when set), modes 755 and 644
# whatever the umask, and one compressor thread. The folder is removed
# afterwards. Exit code 0 when DEB is written, 1 when it cannot be, 2 on a
# wrong use.
set -euo pipefail
usage() {
  echo "usage: make-deb.sh --build BUILD --source SOURCE --compiler CXX --version VERSION --output DEB" >&2
  exit 2
}
build='' source='' compiler='' version='' output=''
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || usage
  case "$1" in
    --build) build=$2 ;; --source) source=$2 ;; --compiler) compiler=$2 ;;
    --version) version=$2 ;; --output) output=$2 ;;
    *) usage ;;
  esac
  shift 2
done
[ -n "$build" ] && [ -n "$source" ] && [ -n "$compiler" ] && [ -n "$version" ] && [ -n "$output" ] || usage
fail() { echo "make-deb: $*" >&2; exit 1; }
for tool in dpkg-deb dpkg-query dpkg-parsechangelog gzip md5sum; do
  command -v "$tool" >/dev/null || fail "$tool is missing: the package is built on Debian (apt-get install dpkg-dev)"
done
debian=$(cd "$(dirname "$0")" && pwd)/debian
export LC_ALL=C

changed=$(dpkg-parsechangelog -l "$debian/changelog" -S Version)
[ "$changed" = "$version" ] ||
  fail "the last entry of release/linux/debian/changelog is $changed, the program is $version: add an entry for $version"

if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  [[ $SOURCE_DATE_EPOCH =~ ^[0-9]+$ ]] || fail "SOURCE_DATE_EPOCH is not a number of seconds: $SOURCE_DATE_EPOCH"
  epoch=$SOURCE_DATE_EPOCH
else
  epoch=$(git -C "$source" log -1 --format=%ct 2>/dev/null) ||
    fail "cannot read the commit time of $source; outside a git checkout set SOURCE_DATE_EPOCH"
fi

root="$output.root"
rm -rf "$root"
trap 'rm -rf "$root"' EXIT
trap 'exit 130' INT TERM
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
doc=$root/usr/share/doc/cadclean
mkdir -p "$doc" "$root/DEBIAN" "$root/usr/share/lintian/overrides"
cp "$debian/lintian-overrides" "$root/usr/share/lintian/overrides/cadclean"
gzip -9n "$root/usr/share/man/man1/cadclean.1"
gzip -9n <"$debian/changelog" >"$doc/changelog.gz"
# The licence's text after its copyright line, as a DEP-5 licence
# paragraph: each line indented, a blank line as " .".
{
  cat "$debian/copyright"
  sed -n '/^Copyright/,$p' "$source/LICENSE" | tail -n +2 | sed '/./,$!d' | sed 's/^$/./; s/^/ /'
} >"$doc/copyright"

# Installed-Size as dpkg-gencontrol counts it: KiB per file rounded up,
# one per folder.
installed_size=$(cd "$root" && find usr \( -type f -printf '%s\n' \) -o \( -type d -printf '1024\n' \) |
  awk '{ total += int(($1 + 1023) / 1024) } END { print total }')
# The Debian sources of the static libraries linked in: the C library and
# the C++ library with GCC's support library.
built_using=$(for library in libc.a libstdc++.a libgcc.a; do
    path=$(realpath "$("$compiler" -print-file-name="$library")")
    package=$(dpkg-query -S "$path" | cut -d: -f1) || fail "no Debian package holds $path"
    dpkg-query -W -f='${source:Package} (= ${source:Version})\n' "$package"
  done | sort -u | paste -sd, | sed 's/,/, /g')
architecture=$(dpkg --print-architecture)
sed -e "s/@VERSION@/$version/" -e "s/@ARCHITECTURE@/$architecture/" \
  -e "s/@INSTALLED_SIZE@/$installed_size/" -e "s/@BUILT_USING@/$built_using/" \
  "$debian/control.in" >"$root/DEBIAN/control"
(cd "$root" && find usr -type f | sort | xargs md5sum) >"$root/DEBIAN/md5sums"

chmod -R u=rwX,go=rX "$root"
chmod 755 "$root/usr/bin/cadclean"
find "$root" -exec touch --no-dereference --date="@$epoch" {} +
SOURCE_DATE_EPOCH=$epoch dpkg-deb --root-owner-group -Zxz --threads-max=1 --build "$root" "$output.part" >/dev/null
mv "$output.part" "$output"
