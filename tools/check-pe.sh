#!/usr/bin/env bash
# Checks a Windows program from its file alone: machine, subsystem and the
# exact set of DLLs it imports (so that no MinGW runtime DLL, and no DLL the
# program was not meant to need, slips in).
#
#   check-pe.sh OBJDUMP PROGRAM.exe FORMAT SUBSYSTEM DLL...
#
# FORMAT is objdump's file format (pei-i386, pei-x86-64); SUBSYSTEM is
# "windows" (GUI) or "console"; DLL names are compared without letter case.
set -euo pipefail
if [ $# -lt 4 ]; then
  echo "usage: check-pe.sh OBJDUMP PROGRAM.exe FORMAT SUBSYSTEM DLL..." >&2
  exit 2
fi
objdump=$1 program=$2 format=$3 subsystem=$4
shift 4
case "$subsystem" in
  windows) subsystem_code=00000002 ;;
  console) subsystem_code=00000003 ;;
  *) echo "check-pe: unknown subsystem $subsystem" >&2; exit 2 ;;
esac

headers=$("$objdump" -p "$program")
failed=0

actual_format=$(sed -n 's/.*file format \(.*\)$/\1/p' <<<"$headers" | head -n1)
if [ "$actual_format" != "$format" ]; then
  echo "$program: file format $actual_format, expected $format" >&2
  failed=1
fi

actual_subsystem=$(awk '$1 == "Subsystem" { print $2; exit }' <<<"$headers")
if [ "$actual_subsystem" != "$subsystem_code" ]; then
  echo "$program: subsystem $actual_subsystem, expected $subsystem_code ($subsystem)" >&2
  failed=1
fi

actual_dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr '[:lower:]' '[:upper:]' | sort -u)
expected_dlls=$(printf '%s\n' "$@" | tr '[:lower:]' '[:upper:]' | sort -u)
if [ "$actual_dlls" != "$expected_dlls" ]; then
  echo "$program: imports differ (< expected, > actual)" >&2
  diff <(echo "$expected_dlls") <(echo "$actual_dlls") >&2 || true
  failed=1
fi

if [ $failed -eq 0 ]; then
  echo "$program: $format, $subsystem, imports $(echo $actual_dlls)"
fi
exit $failed
