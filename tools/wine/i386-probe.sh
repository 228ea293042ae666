#!/usr/bin/env bash
# Succeeds when this machine runs a 32-bit (i386) Linux program, natively or
# through an emulator registered with the kernel: it runs a program of 96
# bytes that only exits with code 42. The program is made in the
# repository's build folder, where the project's own programs run from, or
# in DIR: a /tmp mounted noexec says nothing about i386 programs.
#
#   i386-probe.sh [--in DIR]     exit 0: i386 programs run; 1: they do not;
#                                126: no program at all runs from the folder
#   i386-probe.sh --write FILE   only writes the probe program to FILE
set -euo pipefail
usage() {
  echo "usage: i386-probe.sh [--in DIR] | --write FILE" >&2
  exit 2
}
folder=$(cd "$(dirname "$0")/../.." && pwd)/build write=''
case "${1:-}" in
  '') ;;
  -h|--help) awk 'NR > 1 { if (!/^#/) exit; sub(/^# ?/, ""); print }' "$0"; exit 0 ;;
  --in) [ $# -eq 2 ] || usage; folder=$2 ;;
  --write) [ $# -eq 2 ] || usage; write=$2 ;;
  *) usage ;;
esac
[ $# -le 2 ] || usage

# An ELF header, one loadable segment at 0x08048000, and the code at its
# byte 84: mov eax, 1 (exit); mov ebx, 42; int 0x80.
write_probe() {
  {
    printf '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00'
    printf '\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00'
    printf '\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00'
    printf '\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08'
    printf '\x00\x80\x04\x08\x60\x00\x00\x00\x60\x00\x00\x00\x05\x00\x00\x00'
    printf '\x00\x10\x00\x00\xb8\x01\x00\x00\x00\xbb\x2a\x00\x00\x00\xcd\x80'
  } >"$1"
}
if [ -n "$write" ]; then
  write_probe "$write"
  exit 0
fi

cannot_run() {
  echo "i386-probe: cannot run programs from $folder ($*): is it on a file system mounted noexec?" >&2
  exit 126
}
mkdir -p "$folder" 2>/dev/null || cannot_run "cannot make it"
work=$(mktemp -d "$folder/i386-probe.XXXXXX" 2>/dev/null) || cannot_run "cannot write in it"
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

# The shell gives 126 both for a folder that runs nothing (noexec) and for an
# ELF file the kernel cannot run: a native script beside the probe tells the
# two apart.
printf '#!/bin/sh\nexit 42\n' >"$work/native"
write_probe "$work/probe"
chmod 700 "$work/native" "$work/probe"
set +e
"$work/native" 2>/dev/null
native=$?
"$work/probe" 2>/dev/null
code=$?
set -e
[ "$native" -eq 42 ] || cannot_run "a shell script there exits with $native"
[ "$code" -eq 42 ]
