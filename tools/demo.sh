#!/usr/bin/env bash
# Sets up, builds and runs the program under Wine on a folder of sample
# files, in a Wine prefix of its own that sees no real file system.
#
#   tools/demo.sh                  a demo folder made afresh as drive d:
#   tools/demo.sh [--yes] FOLDER   your own folder as drive d:
#
# The program deletes, without asking, every file with one of its infection
# names on every drive it sees: here only the prefix's own c:, and d:. With
# your own folder, such files in it and below it are deleted for real;
# --yes skips the question.
#
# With a display ($DISPLAY) the window opens in a Wine virtual desktop for
# you to use. Without one, the script starts its own Xvfb, presses scan
# itself, waits for the end, prints the log and the path of a screenshot,
# and stops everything it started.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)

confirmed=no
folder=
while [ $# -gt 0 ]; do
  case "$1" in
    --yes) confirmed=yes; shift ;;
    -h|--help) sed -n '2,17p' "$0"; exit 0 ;;
    *) folder=$1; shift ;;
  esac
done

if [ -n "$folder" ]; then
  folder=$(realpath "$folder")
  if [ ! -d "$folder" ] || [ "$folder" = / ]; then
    echo "demo: $folder is not a folder the program may scan" >&2
    exit 2
  fi
  echo "WARNING: every file named like an AutoCAD virus file (acad.lsp, acaddoc.lsp, acad.fas,"
  echo "acad.vlx, lcm.fas, dwgrun.exe, ... 23 names, any letter case) in $folder"
  echo "and in every folder below it will be DELETED, with no copy kept."
  if [ "$confirmed" != yes ]; then
    if [ ! -t 0 ]; then
      echo "demo: not confirmed; run again with --yes" >&2
      exit 2
    fi
    read -r -p "Type yes to go on: " answer
    [ "$answer" = yes ] || exit 2
  fi
fi

bash "$repo/tools/install-deps.sh"
(cd "$repo" && cmake --preset win64 >/dev/null &&
  cmake --build --preset win64 --target cadclean cadclean_demo_scan)

state=${CADCLEAN_DEMO_DIR:-/tmp/cadclean-demo}
prefix=$state/prefix
drive_q=$state/q
mkdir -p "$state"
exec 8>"$state/demo.lock"
if ! flock -n 8; then echo "demo: another demo runs in $state" >&2; exit 1; fi

"$repo/tools/wine/safe-prefix.sh" "$prefix"
source "$repo/tools/wine/wine-env.sh" "$prefix"

samples=
cleanup() {
  "$WINESERVER" -k 2>/dev/null || true
  rm -f "$prefix/dosdevices/d:" "$prefix/dosdevices/q:"
  if [ -n "$samples" ]; then chmod -R u+w "$samples"; rm -rf "$samples"; fi
}
trap cleanup EXIT

if [ -z "$folder" ]; then
  samples=$(mktemp -d /tmp/cadclean-demo-files.XXXXXX)
  folder=$samples
  # Infected files at several depths and in several letter cases, a
  # read-only one the program cannot delete, and clean files beside them.
  mkdir -p "$folder/Drawings/2019" "$folder/Support/acad.lsp" "$folder/Lisp"
  for file in acad.lsp Drawings/acaddoc.lsp Drawings/2019/ACAD.FAS Lisp/Acad.vlx \
              Support/lcm.fas Support/acad.lsp/acad.mnl dwgrun.bat; do
    echo "(princ \"sample infection file\")" >"$folder/$file"
  done
  echo "(princ \"sample infection file\")" >"$folder/Lisp/acadapp.lsp"
  chmod a-w "$folder/Lisp/acadapp.lsp"
  for file in readme.txt Drawings/plan.dwg Drawings/2019/site.dwg Lisp/mytools.lsp \
              Support/acad.lsp/notes.txt acad.lsp.bak; do
    echo "a clean file that stays" >"$folder/$file"
  done
  echo "demo folder (drive d:): $folder"
fi

rm -rf "$drive_q"
mkdir -p "$drive_q"
cp "$repo/build/win64/ui/cadclean.exe" "$repo/build/win64/tests/e2e/cadclean_demo_scan.exe" "$drive_q/"
"$repo/tools/wine/map-drives.sh" "$prefix" d:="$folder" q:="$drive_q"

if [ -n "${DISPLAY:-}" ]; then
  "$repo/tools/wine/virtual-desktop.sh" "$prefix" 1024x768
  echo "The program opens in a Wine virtual desktop; close its window to end the demo."
  (cd "$prefix/drive_c" && "$WINE" 'q:\cadclean.exe') || true
  exit 0
fi

# A private Xvfb for as long as the scan runs (tools/wine/with-display.sh
# starts it on a free display and stops it again).
echo "No display: scanning by itself on a private Xvfb ..."
scan_alone() {
  "$repo/tools/wine/virtual-desktop.sh" "$prefix" 1024x768 || return
  local code=0
  (cd "$prefix/drive_c" && "$WINE" 'q:\cadclean_demo_scan.exe' 'q:\demo.bmp' 'q:\demo-log.txt') || code=$?
  "$WINESERVER" -k
  return $code
}
export -f scan_alone
export repo prefix
CADCLEAN_XVFB_FIRST=${CADCLEAN_DEMO_FIRST_DISPLAY:-99} "$repo/tools/wine/with-display.sh" bash -c scan_alone
echo "----- log -----"
cat "$drive_q/demo-log.txt"
echo "---------------"
shot=$state/demo.png
convert "$drive_q/demo.bmp" "$shot"
echo "screenshot: $shot"
