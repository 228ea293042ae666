#!/usr/bin/env bash
# The 32-bit program on 64-bit Windows, where a 32-bit program asking for
# c:\windows\system32 is shown c:\windows\syswow64 instead. In a 64-bit
# prefix, an infection name planted in the real system32 and another in
# syswow64 must both be deleted and logged under their own paths, and
# nothing else in the two folders may change. The same scan by the build
# that leaves the redirection on (--redirected) must miss the one in
# system32: proof that the check sees the difference.
#
#   run-redirection.sh --program cadclean.exe --redirected cadclean_redirected.exe
#                      --scanner cadclean_demo_scan.exe --work DIR
#
# The prefix (DIR/prefix, made by tools/wine/safe-prefix.sh) sees only its
# own c: and, as q:, a folder holding the programs.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)

program= redirected= scanner= work=
while [ $# -gt 0 ]; do
  case "$1" in
    --program) program=$(realpath "$2"); shift 2 ;;
    --redirected) redirected=$(realpath "$2"); shift 2 ;;
    --scanner) scanner=$(realpath "$2"); shift 2 ;;
    --work) work=$(realpath -m "$2"); shift 2 ;;
    *) echo "run-redirection: unknown argument $1" >&2; exit 2 ;;
  esac
done
if [ -z "$program" ] || [ -z "$redirected" ] || [ -z "$scanner" ] || [ -z "$work" ]; then
  echo "usage: $0 --program EXE --redirected EXE --scanner EXE --work DIR" >&2
  exit 2
fi

# An X server of our own, stopped again by with-display.sh.
if [ -z "${CADCLEAN_REDIRECTION_OWN_DISPLAY:-}" ]; then
  exec env -u DISPLAY CADCLEAN_REDIRECTION_OWN_DISPLAY=1 "$repo/tools/wine/with-display.sh" \
    "$0" --program "$program" --redirected "$redirected" --scanner "$scanner" --work "$work"
fi

mkdir -p "$work"
exec 8>"$work/run.lock"
flock 8

export CADCLEAN_WINE_ARCH=win64
prefix=$work/prefix
"$repo/tools/wine/safe-prefix.sh" "$prefix"
source "$repo/tools/wine/wine-env.sh" "$prefix"
system32=$prefix/drive_c/windows/system32
syswow64=$prefix/drive_c/windows/syswow64
planted=("$system32/acad.lsp" "$syswow64/acaddoc.lsp")
drive_q=$work/drive-q

cleanup() {
  "$WINESERVER" -k 2>/dev/null || true
  rm -f "$prefix/dosdevices/q:" "${planted[@]}"
}
trap cleanup EXIT
"$WINESERVER" -k 2>/dev/null || true
if [ ! -d "$syswow64" ]; then
  echo "run-redirection: $prefix has no syswow64: the 32-bit Wine is missing (tools/install-deps.sh)" >&2
  exit 1
fi
"$repo/tools/wine/virtual-desktop.sh" "$prefix" 1024x768

# Every entry of both folders but the planted files: type, size, time and
# mode of files and links; directories by name and mode, since planting and
# deleting change their times.
listing() {
  find "$system32" "$syswow64" \( -path "${planted[0]}" -o -path "${planted[1]}" \) -prune -o \
    \( -type d -printf '%p/ %m\n' \) -o -printf '%p %y %s %T@ %m %l\n' | LC_ALL=C sort
}

failures=0
check() {
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what" >&2; failures=$((failures + 1)); fi
}

# Plants the two names, has PROGRAM scan (pressing scan, waiting for the
# summary) and leaves its log, as UTF-8, in $work/NAME.log.
scan_with() {
  local exe=$1 name=$2 file
  for file in "${planted[@]}"; do echo "(princ \"planted infection\")" >"$file"; done
  listing >"$work/$name.before"
  rm -rf "$drive_q"
  mkdir -p "$drive_q"
  cp "$exe" "$drive_q/cadclean.exe"
  cp "$scanner" "$drive_q/cadclean_demo_scan.exe"
  "$repo/tools/wine/map-drives.sh" "$prefix" q:="$drive_q"
  (cd "$prefix/drive_c" && timeout 600 "$WINE" 'q:\cadclean_demo_scan.exe' 'q:\screen.bmp' 'q:\log.txt') ||
    { echo "run-redirection: the scan by $name did not complete" >&2; exit 1; }
  "$WINESERVER" -w
  rm -f "$prefix/dosdevices/q:"
  cp "$drive_q/log.txt" "$work/$name.log"
  listing >"$work/$name.after"
}

# The result lines of a log, one name check each.
results() { grep -E '^病毒清除(成功|失败)' "$work/$1.log" | LC_ALL=C sort; }
expect_results() {
  local name=$1
  shift
  [ "$(results "$name")" = "$(printf '%s\n' "$@" | LC_ALL=C sort)" ] ||
    { echo "$name.log holds:"; results "$name"; echo "expected:"; printf '%s\n' "$@"; false; } >&2
}
unchanged() { diff "$work/$1.before" "$work/$1.after" >&2; }

scan_with "$program" mended
check "the program deleted the name in the real system32" test ! -e "${planted[0]}"
check "the program deleted the name in syswow64" test ! -e "${planted[1]}"
check "each is logged under its own folder, and nothing else" expect_results mended \
  '病毒清除成功： c:\windows\system32\acad.lsp' '病毒清除成功： c:\windows\syswow64\acaddoc.lsp'
check "nothing else in system32 and syswow64 changed" unchanged mended

scan_with "$redirected" redirected
check "with redirection on, the name in the real system32 stays" test -e "${planted[0]}"
check "with redirection on, syswow64 is seen, and logged, as system32" expect_results redirected \
  '病毒清除成功： c:\windows\system32\acaddoc.lsp'
check "with redirection on too, nothing else changed" unchanged redirected

[ $failures -eq 0 ]
