#!/usr/bin/env bash
# Sets up, builds and runs the program under Wine on a folder of sample
# files, in a Wine prefix of its own that sees no real file system, inside a
# sandbox (tools/wine/sandbox.sh) where only that prefix and the folder can
# be changed.
#
#   tools/demo.sh                  a demo folder made afresh as drive d:
#   tools/demo.sh [--yes] FOLDER   your own folder as drive d:
#   --build-dir DIR                take the programs from this win64 build
#                                  tree as they are (no install, no build)
#
# The program deletes, without asking, every file with one of its infection
# names on every drive it sees: here only the prefix's own c:, and d:. With
# your own folder, such files in it and below it are deleted for real;
# --yes skips the question. Symbolic links in the folder that lead outside
# it are listed first: the sandbox has nothing writable there, so nothing
# they lead to is deleted.
#
# With a display ($DISPLAY) the window opens in a Wine virtual desktop for
# you to use. Without one, the script starts its own Xvfb, presses scan
# itself, waits for the end, prints the log and the path of a screenshot,
# and stops everything it started.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)

confirmed=no
folder=
build=
while [ $# -gt 0 ]; do
  case "$1" in
    --yes) confirmed=yes; shift ;;
    --build-dir) build=$(realpath "$2"); shift 2 ;;
    -h|--help) sed -n '2,22p' "$0"; exit 0 ;;
    *) folder=$1; shift ;;
  esac
done
state=$(realpath -m "${CADCLEAN_DEMO_DIR:-/tmp/cadclean-demo}")

# The symbolic links in FOLDER whose target lies outside it (links that
# lead nowhere are left out), one a line.
outside_links() {
  local link target
  while IFS= read -r -d '' link; do
    target=$(realpath -e -- "$link" 2>/dev/null) || continue
    case "$target/" in "$1"/*) ;; *) printf '%s -> %s\n' "$link" "$target" ;; esac
  done < <(find "$1" -type l -print0 2>/dev/null)
}

if [ -n "$folder" ]; then
  folder=$(realpath "$folder")
  # Not the root, not a system's virtual file system, not /tmp (the
  # sandbox's own /tmp keeps Wine apart from every Wine server outside),
  # not the demo's own state folder nor one around it.
  case "$folder" in
    /|/tmp|/proc|/proc/*|/sys|/sys/*|/dev|/dev/*|"$state"|"$state"/*) bad=yes ;;
    *) case "$state/" in "$folder"/*) bad=yes ;; *) bad=no ;; esac ;;
  esac
  if [ ! -d "$folder" ] || [ "$bad" = yes ]; then
    echo "demo: $folder is not a folder the program may scan" >&2
    exit 2
  fi
  echo "WARNING: every file named like an AutoCAD virus file (acad.lsp, acaddoc.lsp, acad.fas,"
  echo "acad.vlx, lcm.fas, dwgrun.exe, ... 23 names, any letter case) in $folder"
  echo "and in every folder below it will be DELETED, with no copy kept."
  links=$(outside_links "$folder")
  if [ -n "$links" ]; then
    count=$(wc -l <<<"$links")
    echo
    echo "$count symbolic link(s) in the folder lead outside it. They will NOT be cleaned"
    echo "through: the scan runs in a sandbox where nothing outside the folder can be"
    echo "changed, so what they lead to is not scanned or is only seen read-only."
    head -n 10 <<<"$links" | sed 's/^/  /'
    [ "$count" -le 10 ] || echo "  ... and $((count - 10)) more"
    echo
  fi
  if [ "$confirmed" != yes ]; then
    if [ ! -t 0 ]; then
      echo "demo: not confirmed; run again with --yes" >&2
      exit 2
    fi
    read -r -p "Type yes to go on: " answer
    [ "$answer" = yes ] || exit 2
  fi
fi

if [ -z "$build" ]; then
  bash "$repo/tools/install-deps.sh"
  (cd "$repo" && cmake --preset win64 >/dev/null &&
    cmake --build --preset win64 --target cadclean cadclean_demo_scan)
  build=$repo/build/win64
fi

prefix=$state/prefix
drive_q=$state/q
mkdir -p "$state"
exec 8>"$state/demo.lock"
if ! flock -n 8; then echo "demo: another demo runs in $state" >&2; exit 1; fi

# Wine reads the X cookie from $HOME, which wine-env.sh replaces.
if [ -z "${XAUTHORITY:-}" ] && [ -f "${HOME:-/nonexistent}/.Xauthority" ]; then
  export XAUTHORITY=$HOME/.Xauthority
fi
"$repo/tools/wine/safe-prefix.sh" "$prefix"
source "$repo/tools/wine/wine-env.sh" "$prefix"
# Wine in the sandbox must start a server of its own: one left running
# here would make the changes with this side's view of the files.
"$WINESERVER" -k 2>/dev/null || true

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
cp "$build/ui/cadclean.exe" "$build/tests/e2e/cadclean_demo_scan.exe" "$drive_q/"
"$repo/tools/wine/map-drives.sh" "$prefix" d:="$folder" q:="$drive_q"

# Every Wine process that sees d: runs in the sandbox, where only the state
# folder (prefix, q:) and the folder are writable.
if [ -n "${DISPLAY:-}" ]; then
  use_window() {
    "$repo/tools/wine/virtual-desktop.sh" "$prefix" 1024x768 || return
    (cd "$prefix/drive_c" && "$WINE" 'q:\cadclean.exe') || true
    "$WINESERVER" -k 2>/dev/null || true
  }
  export -f use_window
  export repo prefix
  echo "The program opens in a Wine virtual desktop; close its window to end the demo."
  "$repo/tools/wine/sandbox.sh" --writable "$state" --writable "$folder" -- bash -c use_window
  exit 0
fi

# A private Xvfb for as long as the scan runs (tools/wine/with-display.sh
# starts it on a free display and stops it again).
echo "No display: scanning by itself on a private Xvfb ..."
scan_alone() {
  "$repo/tools/wine/virtual-desktop.sh" "$prefix" 1024x768 || return
  # Pictures of the X display itself, what a person would see on it.
  "$repo/tools/wine/x-screenshots.sh" "$drive_q" &
  local screen_server=$! code=0
  (cd "$prefix/drive_c" && "$WINE" 'q:\cadclean_demo_scan.exe' 'q:\demo' 'q:\demo-log.txt') || code=$?
  kill "$screen_server" 2>/dev/null || true
  "$WINESERVER" -k
  return $code
}
export -f scan_alone
export repo prefix drive_q
CADCLEAN_XVFB_FIRST=${CADCLEAN_DEMO_FIRST_DISPLAY:-99} "$repo/tools/wine/with-display.sh" \
  "$repo/tools/wine/sandbox.sh" --writable "$state" --writable "$folder" -- bash -c scan_alone
echo "----- log -----"
cat "$drive_q/demo-log.txt"
echo "---------------"
convert "$drive_q/demo.bmp" "$state/demo.png"
echo "screenshot (GDI copy): $state/demo.png"
if [ -f "$drive_q/demo-x11.xwd" ]; then
  convert "$drive_q/demo-x11.xwd" "$state/demo-x11.png"
  echo "screenshot (X display): $state/demo-x11.png"
fi
