#!/usr/bin/env bash
# The program's main job on a demo folder: makes a small Windows-like disk
# of sample files afresh (infection files at several depths and in several
# letter cases, a read-only one, a folder named like one, clean files beside
# them), lists it and cleans it with tools/clean-folder.sh (the native Linux
# program, built when needed), checks the result and removes the folder.
#
#   tools/demo.sh [--window]
#
# --window then shows the Windows program itself on a second sample folder,
# under Wine, as drive d: of a throwaway Wine prefix that sees nothing else:
# with a display ($DISPLAY) its window opens there for you to press 扫描 and
# close; without one the scan runs by itself on a private X server and the
# program's log is printed. It installs the 64-bit MinGW compiler, Wine and
# Xvfb when missing, and removes the prefix afterwards.
#
# Exit code 0 when everything went as it should; else the failing step's.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)

window=no
for argument in "$@"; do
  case "$argument" in
    --window) window=yes ;;
    -h|--help) awk 'NR > 1 { if (!/^#/) exit; sub(/^# ?/, ""); print }' "$0"; exit 0 ;;
    *) echo "demo: unknown argument $argument (to clean a folder of your own: tools/clean-folder.sh FOLDER)" >&2
       exit 2 ;;
  esac
done

work=$(mktemp -d "${TMPDIR:-/tmp}/cadclean-demo.XXXXXX")
prefix=$work/prefix
cleanup() {
  if [ -f "$prefix/system.reg" ]; then
    WINEPREFIX=$prefix /usr/lib/wine/wineserver -k 2>/dev/null || true
  fi
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'echo; echo "demo: stopped" >&2; exit 130' INT TERM HUP

# FOLDER: a small disk; prints nothing.
make_samples() {
  local samples=$1 file
  mkdir -p "$samples/Drawings/2019" "$samples/Support/acad.lsp" "$samples/Lisp" "$samples/图纸/项目A"
  for file in acad.lsp Drawings/acaddoc.lsp Drawings/2019/ACAD.FAS Lisp/Acad.vlx Support/lcm.fas \
              Support/acad.lsp/acad.mnl dwgrun.bat Lisp/acadapp.lsp 图纸/项目A/acaddoc.lsp; do
    echo "(princ \"sample infection file\")" >"$samples/$file"
  done
  chmod a-w "$samples/Lisp/acadapp.lsp"
  for file in readme.txt Drawings/plan.dwg Drawings/2019/site.dwg Lisp/mytools.lsp \
              Support/acad.lsp/notes.txt acad.lsp.bak "图纸/项目A/平面图.dwg"; do
    echo "a clean file that stays" >"$samples/$file"
  done
}

samples=$work/disk
make_samples "$samples"
echo "demo: a sample disk at $samples: 9 infection files (one read-only), 7 clean files"
echo
echo "\$ tools/clean-folder.sh --list $samples"
listed=0
"$repo/tools/clean-folder.sh" --list "$samples" || listed=$?
[ $listed -eq 1 ] || { echo "demo: --list ended with exit code $listed, not 1 (files found)" >&2; exit 1; }
echo
echo "\$ tools/clean-folder.sh --yes $samples"
"$repo/tools/clean-folder.sh" --yes "$samples" </dev/null
if [ "$(find "$samples" -type f | wc -l)" -ne 7 ] || [ -e "$samples/Lisp/acadapp.lsp" ]; then
  echo "demo: the folder is not as it should be after the clean:" >&2
  find "$samples" >&2
  exit 1
fi
echo
echo "demo: as it should be: every infection file went (the read-only one too), the 7 clean"
echo "demo: files and the folder named acad.lsp stay."
[ $window = yes ] || exit 0

echo
echo "demo: now the Windows program, under Wine, on a second sample disk as its drive d:"
window_samples=$work/window-disk
make_samples "$window_samples"
bash "$repo/tools/install-deps.sh" --window
(cd "$repo" && cmake --preset win64 >/dev/null &&
  cmake --build --preset win64 --target cadclean cadclean_demo_scan >/dev/null)
build=$repo/build/win64
drive_q=$work/q
mkdir -p "$drive_q"
cp "$build/ui/window/cadclean.exe" "$build/tests/e2e/cadclean_demo_scan.exe" "$drive_q/"
"$repo/tools/wine/safe-prefix.sh" "$prefix"
source "$repo/tools/wine/wine-env.sh" "$prefix"
"$repo/tools/wine/virtual-desktop.sh" "$prefix" 1024x768
"$repo/tools/wine/map-drives.sh" "$prefix" d:="$window_samples" q:="$drive_q"
if [ -n "${DISPLAY:-}" ]; then
  echo "demo: the window opens on your display: press 扫描, and close it when the scan is over."
  (cd "$prefix/drive_c" && "$WINE" 'q:\cadclean.exe')
else
  echo "demo: no display: the scan runs by itself on a private X server."
  (cd "$prefix/drive_c" && "$repo/tools/wine/with-display.sh" "$WINE" 'q:\cadclean_demo_scan.exe' 'q:\screen' 'q:\log.txt')
  echo "----- the program's log -----"
  cat "$drive_q/log.txt"
  echo "-----------------------------"
fi
echo "demo: the Windows program never changes a file's attributes: the read-only acadapp.lsp stays."
echo "demo: c: in its log is the throwaway Wine prefix's own drive, removed now."
