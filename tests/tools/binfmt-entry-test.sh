#!/usr/bin/env bash
# The 32-bit Wine's install step leaves every binfmt_misc entry it did not
# make as it was: here an entry named qemu-i386 that claims i386 programs
# and cannot run them (one of another's that the step once replaced). The
# step must still make i386 programs run, with an entry of its own.
# Needs root and binfmt_misc; skipped (code 77) elsewhere.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
binfmt=/proc/sys/fs/binfmt_misc
if [ "$(id -u)" -ne 0 ] || [ ! -e "$binfmt/register" ]; then
  echo "skipped: needs root and a mounted binfmt_misc"
  exit 77
fi

entries() { for entry in "$binfmt"/*; do case "${entry##*/}" in register|status) ;; *) echo "== ${entry##*/}"; cat "$entry";; esac; done; }

planted=no
if [ ! -e "$binfmt/qemu-i386" ]; then
  # Newest entries are tried first: this one takes every i386 program,
  # and fails it.
  magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  printf ':qemu-i386:M::%s:%s:/bin/false:' "$magic" "$mask" >"$binfmt/register"
  planted=yes
fi
trap '[ $planted = no ] || echo -1 >"$binfmt/qemu-i386"' EXIT
[ $planted = no ] || ! bash "$repo/tools/wine/i386-probe.sh" ||
  echo "note: i386 programs still run with the planted entry (the kernel runs them itself?)"
qemu_before=$(cat "$binfmt/qemu-i386")
others_before=$(entries | awk '/^== /{ keep = ($2 != "cadclean-i386") } keep')

set +e
output=$(bash "$repo/tools/wine/install-wine32.sh" 2>&1)
code=$?
set -e
echo "$output"

failures=0
check() { if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi; }
check "the install step succeeds (exit code $code)" [ "$code" -eq 0 ]
check "the qemu-i386 entry is as it was" [ "$(cat "$binfmt/qemu-i386")" = "$qemu_before" ]
check "every other entry not its own is as it was" \
  [ "$(entries | awk '/^== /{ keep = ($2 != "cadclean-i386") } keep')" = "$others_before" ]
check "i386 programs run" bash "$repo/tools/wine/i386-probe.sh"
if grep -q "install-wine32: registered" <<<"$output"; then
  check "the step said how to undo its entry" grep -qF "echo -1 | sudo tee $binfmt/cadclean-i386" <<<"$output"
fi
[ "$failures" -eq 0 ]
