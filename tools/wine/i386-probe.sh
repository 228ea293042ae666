#!/usr/bin/env bash
# Succeeds when this machine runs a 32-bit (i386) Linux program, natively or
# through an emulator registered with the kernel: it runs a program of 96
# bytes that only exits with code 42.
set -euo pipefail
case "${1:-}" in
  '') ;;
  -h|--help) sed -n '2,4p' "$0"; exit 0 ;;
  *) echo "usage: i386-probe.sh (no arguments; exit code 0 when i386 programs run)" >&2; exit 2 ;;
esac
probe=$(mktemp "${TMPDIR:-/tmp}/i386-probe.XXXXXX")
trap 'rm -f "$probe"' EXIT
# An ELF header, one loadable segment at 0x08048000, and the code at its
# byte 84: mov eax, 1 (exit); mov ebx, 42; int 0x80.
printf '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00' >"$probe"
printf '\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00' >>"$probe"
printf '\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00' >>"$probe"
printf '\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08' >>"$probe"
printf '\x00\x80\x04\x08\x60\x00\x00\x00\x60\x00\x00\x00\x05\x00\x00\x00' >>"$probe"
printf '\x00\x10\x00\x00\xb8\x01\x00\x00\x00\xbb\x2a\x00\x00\x00\xcd\x80' >>"$probe"
chmod 700 "$probe"
set +e
"$probe" 2>/dev/null
code=$?
set -e
[ "$code" -eq 42 ]
