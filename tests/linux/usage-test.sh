#!/usr/bin/env bash
# Every wrong use of tools/clean-folder.sh and of the program ends with exit
# code 2 and a message naming the fault, before anything is built or
# changed; --help and --version are no error, and the script's --help
# never builds; the command as the README gives it builds the program and
# lists a folder.
#
#   usage-test.sh PROGRAM
set -euo pipefail
program=$(realpath "${1:?program}")
repo=$(cd "$(dirname "$0")/../.." && pwd)
script=$repo/tools/clean-folder.sh

root=$(mktemp -d "${TMPDIR:-/tmp}/cadclean-usage.XXXXXX")
trap 'rm -rf "$root"' EXIT
folder=$root/disk
mkdir -p "$folder/Support" "$root/other"
echo infection >"$folder/acad.lsp"
echo infection >"$folder/Support/acaddoc.lsp"
echo "a clean file" >"$root/a-file.txt"
listing() { find "$folder" "$root/a-file.txt" "$root/other" -printf '%y %m %s %p\n' | LC_ALL=C sort; }
before=$(listing)

# A cmake that only notes it was called: a wrong use must never get as far
# as the build.
shims=$root/shims
mkdir -p "$shims"
printf '#!/bin/sh\necho called >"%s/cmake-called"\nexit 1\n' "$root" >"$shims/cmake"
chmod +x "$shims/cmake"

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# Each row: what it is | the message (a fixed string) | the arguments, tab-separated.
both=(
  "an unknown option|unknown option --dry-run|--dry-run	$folder"
  "an unknown short option|unknown option -r|-r	$folder"
  "a second folder that does not exist|$root/missing|$folder	$root/missing"
  "--log without its file|--log takes a file name|$folder	--log"
  "-j without its count|-j (--threads) takes a number of threads|$folder	-j"
  "a count of threads but no folder|no folder given|-j	2	--threads=0	-j4"
  "no folder|no folder given|--yes"
  "no arguments at all|no folder given|"
  "a file instead of a folder|is not a folder|$root/a-file.txt"
  "a folder that does not exist|$root/missing|$root/missing"
)
program_only=(
  "the root|the root or a system folder: refused|--list	/"
  "the root by another name|the root or a system folder: refused|--list	/usr/.."
  "/proc|the root or a system folder: refused|--list	/proc"
  "a folder of /sys|the root or a system folder: refused|--list	/sys/kernel"
  "/dev|the root or a system folder: refused|--list	/dev"
  "--list with --yes|--list deletes nothing|--list	--yes	$folder"
  "a clean not confirmed, with no terminal|not confirmed|$folder"
  "--all-windows-disks with a folder|--all-windows-disks takes no folder|--all-windows-disks	$folder"
  "--mount without --all-windows-disks|--mount goes with --all-windows-disks|--mount	--list	$folder"
  "--null with --json|--null and --json do not go together|--list	-0	--json	$folder"
  "too many threads|from 0 to 64, not '65'|--list	-j	65	$folder"
)
check_rows() {  # COMMAND ROWS...
  local command=$1 row what message arguments code stderr
  shift
  for row in "$@"; do
    IFS='|' read -r what message arguments <<<"$row"
    local args=()
    [ -z "$arguments" ] || IFS=$'\t' read -r -a args <<<"$arguments"
    code=0
    stderr=$(PATH="$shims:$PATH" "$command" "${args[@]+"${args[@]}"}" </dev/null 2>&1 >/dev/null) || code=$?
    [ "$code" -eq 2 ] || fail "$(basename "$command"): $what: exit code $code, not 2"
    grep -qF -- "$message" <<<"$stderr" || fail "$(basename "$command"): $what: no '$message' in: $stderr"
  done
}
check_rows "$script" "${both[@]}"
check_rows "$program" "${both[@]}" "${program_only[@]}"
[ ! -e "$root/cmake-called" ] || fail "a wrong use of the script started a build"
[ "$(listing)" = "$before" ] || fail "a wrong use changed something"

for option in --help --version; do
  code=0
  out=$("$program" "$option" 2>&1) || code=$?
  [ "$code" -eq 0 ] || fail "$option: exit code $code"
done
"$program" --help | grep -q -- '--one-file-system' || fail "--help does not name --one-file-system"
"$program" --version | grep -qx 'cadclean [0-9.]*' || fail "--version: $("$program" --version)"

# The script's --help never builds: its own part at once, then the
# program's help only from a program up to date with the sources, else a
# line saying where that help is. In a copy of the checkout holding the
# script, the build files and a program that only prints a help of its own.
checkout=$root/checkout
built=$checkout/build/clean/cadclean
mkdir -p "$checkout/tools" "$checkout/scan" "$checkout/platform" "$checkout/ui" "$checkout/cmake" "$checkout/release/linux"
cp "$script" "$repo/tools/install-deps.sh" "$checkout/tools/"
cp "$repo/CMakeLists.txt" "$repo/CMakePresets.json" "$checkout/"
: >"$checkout/scan/scan_procedure.cpp"
for state in "not built" "older than its sources" "up to date"; do
  case "$state" in
    "older than its sources"|"up to date")
      mkdir -p "$(dirname "$built")"
      printf '#!/bin/sh\necho "usage: cadclean, the help of the program in the build folder"\n' >"$built"
      chmod 755 "$built"
      find "$checkout" -path "$checkout/build" -prune -o -exec touch -d '1 hour ago' {} +
      if [ "$state" = "up to date" ]; then touch "$built"; else touch -d '2 hours ago' "$built"; fi ;;
  esac
  code=0
  out=$(PATH="$shims:$PATH" "$checkout/tools/clean-folder.sh" --help </dev/null 2>"$root/help.err") || code=$?
  [ "$code" -eq 0 ] || fail "--help, the program $state: exit code $code: $(cat "$root/help.err")"
  [ ! -e "$root/cmake-called" ] || fail "--help, the program $state: a build started"
  rm -f "$root/cmake-called"
  grep -qF 'tools/clean-folder.sh [--list [--null]]' <<<"$out" || fail "--help, the program $state: no usage of the script in: $out"
  ! grep -q '^#' <<<"$out" || fail "--help, the program $state: comment marks in: $out"
  if [ "$state" = "up to date" ]; then
    grep -qx 'usage: cadclean, the help of the program in the build folder' <<<"$out" ||
      fail "--help, the program $state: not the program's help in: $out"
  else
    ! grep -q 'the help of the program in the build folder' <<<"$out" ||
      fail "--help, the program $state: the program ran"
    grep -qF 'printed here once it is built' <<<"$out" || fail "--help, the program $state: no word of the program's help in: $out"
  fi
done

# As the README says it: the script builds the program, then lists.
code=0
out=$("$script" --list "$folder" 2>"$root/script.err") || code=$?
[ "$code" -eq 1 ] || fail "tools/clean-folder.sh --list: exit code $code, not 1: $(cat "$root/script.err")"
[ "$(sort <<<"$out")" = "$(printf '%s\n' "$folder/Support/acaddoc.lsp" "$folder/acad.lsp" | sort)" ] ||
  fail "tools/clean-folder.sh --list printed: $out"
[ "$(listing)" = "$before" ] || fail "--list changed something"
# The script passes --null on: each path ended by a NUL (exit code 1: found).
out=$("$script" --list --null "$folder" 2>"$root/script.err" | tr '\0' '\n') || true
[ "$(sort <<<"$out")" = "$(printf '%s\n' "$folder/Support/acaddoc.lsp" "$folder/acad.lsp" | sort)" ] ||
  fail "tools/clean-folder.sh --list --null printed: $out $(cat "$root/script.err")"

[ $failures -eq 0 ] && echo "usage: passed"
[ $failures -eq 0 ]
