#!/usr/bin/env bash
# Installs the 32-bit Wine and the user-mode emulator that runs it, and,
# where the kernel cannot run i386 programs, registers the emulator for them.
# Only the 32-bit build's tests need this. Called by tools/install-deps.sh on
# every run: the registration does not survive a reboot. Says how to undo
# what it changes; fails with the reason when any step is impossible here.
set -euo pipefail
case "${1:-}" in
  '') ;;
  -h|--help) awk 'NR > 1 { if (!/^#/) exit; sub(/^# ?/, ""); print }' "$0"; exit 0 ;;
  *) echo "usage: install-wine32.sh (no arguments)" >&2; exit 2 ;;
esac

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
fail() { echo "install-wine32: $*" >&2; exit 1; }
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$codename" ] || fail "no VERSION_CODENAME in /etc/os-release"
backports="$codename-backports"

# The archive the system's own suite comes from, read from the apt sources
# in either format, so that backports are fetched from the same mirror.
system_archive() {
  local files=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)
  local existing=()
  for file in "${files[@]}"; do [ -f "$file" ] && existing+=("$file"); done
  [ ${#existing[@]} -gt 0 ] || return 0
  awk -v suite="$codename" '
    FNR == 1 { uris = ""; suites = "" }
    FILENAME ~ /\.sources$/ {
      if ($0 ~ /^[[:space:]]*$/) { uris = ""; suites = ""; next }
      if ($1 == "URIs:") uris = $2
      if ($1 == "Suites:") for (i = 2; i <= NF; i++) if ($i == suite) suites = suite
      if (uris != "" && suites != "" && !found) { print uris; found = 1 }
      next
    }
    $1 == "deb" {
      line = $0
      gsub(/\[[^]]*\]/, "", line)
      split(line, field)
      if (field[3] == suite && !found) { print field[2]; found = 1 }
    }' "${existing[@]}"
}

backports_listed() {
  grep -rqsE "(^|[[:space:]])$backports([[:space:]]|\$)" /etc/apt/sources.list /etc/apt/sources.list.d/
}

update_needed=no
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "install-wine32: adding the i386 architecture"
  as_root dpkg --add-architecture i386
  update_needed=yes
fi
if ! backports_listed; then
  archive=$(system_archive)
  [ -n "$archive" ] || fail "no apt source for $codename found to take $backports from"
  echo "install-wine32: adding $backports from $archive"
  as_root tee "/etc/apt/sources.list.d/$backports.sources" >/dev/null <<SOURCES
Types: deb
URIs: $archive
Suites: $backports
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  update_needed=yes
fi

# From 10.0 on, qemu-user itself is built static.
emulator=/usr/bin/qemu-i386
emulator_ready() {
  installed qemu-user &&
    dpkg --compare-versions "$(dpkg-query -W -f='${Version}' qemu-user)" ge 1:10
}
if ! installed wine32:i386 || ! emulator_ready; then
  if [ $update_needed = yes ] || ! installed wine32:i386; then as_root apt-get update -q; fi
  echo "install-wine32: installing wine32:i386, and qemu-user from $backports"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    wine32:i386 "qemu-user/$backports"
  echo "install-wine32: installed. To undo: sudo apt-get remove wine32:i386 qemu-user, then"
  echo "install-wine32: sudo apt-get autoremove, sudo dpkg --remove-architecture i386 once no"
  echo "install-wine32: i386 package is left, and remove /etc/apt/sources.list.d/$backports.sources"
  echo "install-wine32: if it was made here."
fi
[ -x "$emulator" ] || fail "qemu-user installed no $emulator"

# The kernel runs i386 programs itself on most machines; this one does not,
# and then an entry of our own (never one of another's, which is left as it
# is) hands them to the emulator. P keeps the program's own argv[0]; F opens
# the emulator now, so that it is found from inside any mount namespace or
# chroot later. Newer entries are tried first, so ours also goes ahead of an
# older entry that fails.
here=$(cd "$(dirname "$0")" && pwd)
binfmt=/proc/sys/fs/binfmt_misc
entry_name=cadclean-i386
entry=$binfmt/$entry_name
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
# An entry made here stays only once i386 programs are seen to run through
# it: a failed check, an error or Ctrl-C in between removes it again.
unconfirmed=''
remove_unconfirmed() {
  [ -n "$unconfirmed" ] && [ -f "$unconfirmed" ] || return 0
  if echo -1 | as_root tee "$unconfirmed" >/dev/null; then
    echo "install-wine32: removed $unconfirmed again" >&2
  else
    echo "install-wine32: could not remove $unconfirmed: echo -1 | sudo tee $unconfirmed" >&2
  fi
}
trap remove_unconfirmed EXIT
trap 'exit 130' INT TERM
# The probe runs from the repository's build folder (i386-probe.sh): 126
# means no program runs from there at all, which no entry can change.
probe() {
  local code=0
  bash "$here/i386-probe.sh" || code=$?
  [ "$code" -ne 126 ] || fail "no program runs from the build folder, so whether i386 programs run is unknown; no entry of ours is left registered"
  return "$code"
}
if ! probe; then
  if [ ! -e "$binfmt/register" ]; then
    as_root mount -t binfmt_misc binfmt_misc "$binfmt" ||
      fail "cannot mount binfmt_misc on $binfmt: 32-bit Linux programs cannot run here"
  fi
  if [ -f "$entry" ]; then echo -1 | as_root tee "$entry" >/dev/null; fi
  unconfirmed=$entry
  printf ':%s:M::%s:%s:%s:PF' "$entry_name" "$magic" "$mask" "$emulator" | as_root tee "$binfmt/register" >/dev/null ||
    fail "the kernel refused the binfmt_misc entry for $emulator"
  probe || fail "i386 programs do not run even through $emulator ($entry)"
  unconfirmed=''
  echo "install-wine32: registered $entry: i386 programs run through $emulator until the"
  echo "install-wine32: next reboot. To undo at once: echo -1 | sudo tee $entry"
fi
# The last word: the 32-bit Wine loader starts.
version=$(/usr/lib/wine/wine --version 2>&1) ||
  fail "the 32-bit Wine loader does not start through $emulator: $version"
