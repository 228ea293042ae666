#!/usr/bin/env bash
# Cleans a folder, such as a Windows disk mounted read-write, from Linux:
# the 64-bit program scans it under Wine as drive d:, in a sandbox where
# nothing outside the folder can be changed.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
# Whatever fails unforeseen is a set-up error, never taken for a report
# of infections left.
trap 'echo "clean-folder: stopped: a step failed (line $LINENO)" >&2; exit 2' ERR

usage() {
  cat <<'USAGE'
usage: tools/clean-folder.sh [--list] [--yes] [--window] [--build-dir DIR] FOLDER
       tools/clean-folder.sh --remove-state
       tools/clean-folder.sh --help

Deletes, with no copy kept, every file in FOLDER and below it named like an
AutoCAD virus file (acad.lsp, acaddoc.lsp, acad.fas, acad.mnl, dwgrun.exe,
... 23 names, any letter case), whatever its content.

Before the run it lists the files it will delete and, each with its reason,
those it cannot (read-only, outside code page 936, a Windows path over 259
characters, an unreadable folder, behind a link that leads outside), and
asks. After the run it lists every infection name still there, with what
to do about it.

  --list            list what a run would delete and what would stay; change nothing
  --yes             do not ask before deleting
  --window          show the program's window on this display ($DISPLAY) and
                    let a person press its scan button and close it; without
                    it the scan runs by itself on a private X server
  --build-dir DIR   take the programs from this win64 build tree as they are
                    (nothing is installed or built)
  --remove-state    remove the state folder (Wine prefix, program copies, lists)
  --help            this text

Exit codes: 0 no infection name is left; 1 infection names are left (listed)
or a folder could not be read; 2 usage or set-up error, or the folder
refused; 3 the program crashed or hung.

State: ${XDG_CACHE_HOME:-~/.cache}/cadclean, kept between runs.
USAGE
}

usage_error() {
  echo "clean-folder: $*" >&2
  echo >&2
  usage >&2
  exit 2
}
fail() { echo "clean-folder: $*" >&2; exit 2; }

list_only=no confirmed=no window=no remove_state=no build= folder=
while [ $# -gt 0 ]; do
  case "$1" in
    --list) list_only=yes; shift ;;
    --yes) confirmed=yes; shift ;;
    --window) window=yes; shift ;;
    --remove-state) remove_state=yes; shift ;;
    --build-dir)
      [ $# -ge 2 ] && [ -n "$2" ] || usage_error "--build-dir needs a folder"
      build=$2; shift 2 ;;
    --build-dir=*) build=${1#--build-dir=}; [ -n "$build" ] || usage_error "--build-dir needs a folder"; shift ;;
    -h|--help) usage; exit 0 ;;
    --) shift
        [ $# -le 1 ] || usage_error "one folder only"
        [ $# -eq 0 ] || { [ -z "$folder" ] || usage_error "one folder only"; folder=$1; shift; } ;;
    -*) usage_error "unknown option $1" ;;
    *) [ -z "$folder" ] || usage_error "one folder only (given: $folder and $1)"
       folder=$1; shift ;;
  esac
done

state_name=cadclean
if [ $remove_state = yes ]; then
  [ -z "$folder" ] && [ $list_only = no ] && [ $window = no ] && [ -z "$build" ] ||
    usage_error "--remove-state takes nothing else"
  state=$(bash "$repo/tools/wine/state-dir.sh" --check "$state_name" 2>/dev/null) ||
    { echo "clean-folder: no state folder to remove"; exit 0; }
  exec 8>>"$state/run.lock"
  flock -n 8 || fail "a run is using $state"
  if [ -f "$state/prefix/system.reg" ]; then
    WINEPREFIX=$state/prefix /usr/lib/wine/wineserver -k 2>/dev/null || true
  fi
  size=$(du -sh "$state" | cut -f1)
  chmod -R u+w "$state"
  rm -rf -- "$state"
  echo "clean-folder: removed $state ($size)"
  exit 0
fi
[ -n "$folder" ] || usage_error "no folder given"
[ $list_only = no ] || [ $window = no ] || usage_error "--list runs nothing: it takes no --window"
[ $window = no ] || [ -n "${DISPLAY:-}" ] || usage_error "--window needs a display (\$DISPLAY)"
if [ -n "$build" ]; then
  build=$(realpath -e -- "$build" 2>/dev/null) || usage_error "no build tree $build"
  for program in ui/cadclean.exe tests/e2e/cadclean_demo_scan.exe; do
    [ -f "$build/$program" ] || usage_error "$build holds no $program (a win64 build tree)"
  done
fi

[ -e "$folder" ] || usage_error "$folder does not exist"
[ -d "$folder" ] || usage_error "$folder is not a folder"
folder=$(realpath -e -- "$folder")
state_path=${XDG_CACHE_HOME:-${HOME:-/nonexistent}/.cache}/$state_name

# The folder becomes writable in the sandbox, over anything it holds: not
# the root or the system's virtual file systems, not /tmp (the sandbox's
# own /tmp keeps its Wine apart from every Wine server outside), and not a
# folder that holds what the sandbox shows read-only or the run keeps for
# itself.
holds() { case "$2/" in "$1"/*) return 0 ;; *) return 1 ;; esac; }
case "$folder" in
  /|/tmp|/proc|/proc/*|/sys|/sys/*|/dev|/dev/*) fail "$folder is a system folder: refused" ;;
esac
refuse_holding() {  # PATH WHAT
  [ -n "$1" ] || return 0
  local path
  path=$(realpath -m -- "$1")
  if holds "$folder" "$path"; then fail "$folder holds $2 ($path): refused"; fi
}
refuse_holding "$repo" "this repository"
refuse_holding "$state_path" "the state folder"
refuse_holding "${XAUTHORITY:-}" "the X authority file"
refuse_holding /tmp/.X11-unix "the X server sockets"
if holds "$(realpath -m -- "$state_path")" "$folder"; then fail "$folder lies in the state folder: refused"; fi

command -v python3 >/dev/null || bash "$repo/tools/install-deps.sh" --reader ||
  fail "could not install Python 3, which reads the folder"
state=$(bash "$repo/tools/wine/state-dir.sh" "$state_name") || exit 2
exec 8>>"$state/run.lock"
flock -n 8 || fail "another run uses $state"

lists=$state/lists
rm -rf -- "$lists"
listed=0
python3 "$repo/tools/clean/infection_files.py" before "$folder" "$lists" || listed=$?
case $listed in
  0) ;;
  3) echo
     echo "clean-folder: the folder holds symbolic links named like infection files (above)."
     echo "clean-folder: under Wine, deleting such a link deletes the file it points to; remove"
     echo "clean-folder: the links themselves (rm), then run again. Nothing was changed."
     exit 2 ;;
  *) fail "could not read $folder (exit code $listed)" ;;
esac
[ $list_only = no ] || exit 0

echo
echo "WARNING: the files listed as to be deleted will be DELETED, with no copy kept."
if [ $confirmed = no ]; then
  [ -t 0 ] || fail "not confirmed: run again with --yes, or in a terminal"
  read -r -p "Type yes to go on: " answer
  [ "$answer" = yes ] || { echo "clean-folder: nothing was changed"; exit 2; }
fi

if [ -z "$build" ]; then
  bash "$repo/tools/install-deps.sh" --clean-folder || fail "could not install what the run needs"
  (cd "$repo" && cmake --preset win64 >/dev/null &&
    cmake --build --preset win64 --target cadclean cadclean_demo_scan >/dev/null) ||
    fail "the build failed"
  build=$repo/build/win64
fi

prefix=$state/prefix
drive_q=$state/q
# Wine reads the X cookie from $HOME, which wine-env.sh replaces.
if [ -z "${XAUTHORITY:-}" ] && [ -f "${HOME:-/nonexistent}/.Xauthority" ]; then
  export XAUTHORITY=$HOME/.Xauthority
fi
"$repo/tools/wine/safe-prefix.sh" "$prefix" || fail "could not make the Wine prefix $prefix"
source "$repo/tools/wine/wine-env.sh" "$prefix"
# The sandbox's Wine must start a server of its own: one left running here
# would make the changes with this side's view of the files.
"$WINESERVER" -k 2>/dev/null || true
"$repo/tools/wine/virtual-desktop.sh" "$prefix" 1024x768
# Wine's visual theme makes every redraw of a scroll bar cost milliseconds,
# which Windows never pays: a whole disk's log would pay it many times.
if ! grep -q '^"ThemeActive"="0"' "$prefix/user.reg" 2>/dev/null; then
  (cd "$prefix/drive_c" &&
    "$WINE" reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager' /v ThemeActive /d 0 /f \
      >/dev/null 2>&1)
  "$WINESERVER" -w
fi

cleanup() {
  "$WINESERVER" -k 2>/dev/null || true
  rm -f "$prefix/dosdevices/d:" "$prefix/dosdevices/q:"
}
trap cleanup EXIT

rm -rf -- "$drive_q"
mkdir -p "$drive_q"
cp "$build/ui/cadclean.exe" "$build/tests/e2e/cadclean_demo_scan.exe" "$drive_q/"
"$repo/tools/wine/map-drives.sh" "$prefix" d:="$folder" q:="$drive_q"

log=$state/log.txt
rm -f "$log" "$state/screen.png"
started=$(date +%s)
echo
ran=0
if [ $window = yes ]; then
  # Every Wine process that sees d: runs in the sandbox.
  use_window() {
    "$repo/tools/wine/virtual-desktop.sh" "$prefix" 1024x768 || return 2
    (cd "$prefix/drive_c" && "$WINE" 'q:\cadclean.exe')
  }
  export -f use_window
  export repo prefix
  echo "The program's window opens in a Wine virtual desktop: press 扫描, and close it when the scan is over."
  "$repo/tools/wine/sandbox.sh" --writable "$state" --writable "$folder" -- bash -c use_window || ran=$?
else
  scan_alone() {
    # Pictures of the X display for the driver, what a person would see.
    "$repo/tools/wine/x-screenshots.sh" "$drive_q" &
    local screen_server=$! code=0
    (cd "$prefix/drive_c" && "$WINE" 'q:\cadclean_demo_scan.exe' 'q:\screen' 'q:\log.txt') || code=$?
    kill "$screen_server" 2>/dev/null || true
    return $code
  }
  export -f scan_alone
  export repo prefix drive_q
  echo "Scanning (the program's window is on a private X server; its counters show here) ..."
  CADCLEAN_XVFB_FIRST=${CADCLEAN_CLEAN_FIRST_DISPLAY:-99} "$repo/tools/wine/with-display.sh" \
    "$repo/tools/wine/sandbox.sh" --writable "$state" --writable "$folder" -- bash -c scan_alone || ran=$?
  if [ -f "$drive_q/log.txt" ]; then
    mv "$drive_q/log.txt" "$log"
    echo "----- the program's log -----"
    cat "$log"
    echo "-----------------------------"
  fi
  [ ! -f "$drive_q/screen.bmp" ] || convert "$drive_q/screen.bmp" "$state/screen.png" 2>/dev/null || true
fi
seconds=$(( $(date +%s) - started ))

echo
echo "In the log, d: is $folder. c: is Wine's own drive (in the state folder), which the"
echo "program scans too: most of the files count is Wine's own files."
[ ! -f "$state/screen.png" ] || echo "The window at the end of the scan: $state/screen.png"
echo "The run took ${seconds} s. The state folder $state holds $(du -sh "$state" | cut -f1)"
echo "(the Wine prefix, reused next time; tools/clean-folder.sh --remove-state removes it)."
echo

left=0
python3 "$repo/tools/clean/infection_files.py" after "$folder" "$lists" "$log" || left=$?
[ $left -le 1 ] || fail "could not read $folder after the run (exit code $left)"
case $ran in
  0) ;;
  3|4) [ $ran = 3 ] && what="crashed: it ended during its scan" || what="hung: its scan stopped moving"
       echo "clean-folder: the program $what; what it had not reached is still there (above)." >&2
       exit 3 ;;
  *) if [ $window = yes ]; then
       echo "clean-folder: the program ended with exit code $ran (a crash)." >&2
       exit 3
     fi
     echo "clean-folder: the scan could not be run (exit code $ran; see above)." >&2
     exit 2 ;;
esac
exit $left
