#!/usr/bin/env bash
# The program's main job on a demo folder: makes a folder of sample files
# afresh and cleans it with tools/clean-folder.sh (which installs what is
# missing, builds the 64-bit program and runs it under Wine in a sandbox),
# then removes the folder.
#
#   tools/demo.sh [--build-dir DIR]
#
# With a display ($DISPLAY) the program's window opens there for you to
# press 扫描 and close; without one the scan runs by itself on a private X
# server and the log is printed. To clean a folder of your own (a mounted
# Windows disk, say), use tools/clean-folder.sh.
#
# The demo folder holds a read-only infection file on purpose: the program
# never changes attributes, so it stays, and the report says what to do.
# Exit code 0 when everything else went, as it should; else the command's.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)

passed=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir)
      [ $# -ge 2 ] && [ -n "$2" ] || { echo "demo: --build-dir needs a folder" >&2; exit 2; }
      passed+=(--build-dir "$2"); shift 2 ;;
    -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
    *) echo "demo: unknown argument $1 (your own folder: tools/clean-folder.sh FOLDER)" >&2; exit 2 ;;
  esac
done
[ -z "${DISPLAY:-}" ] || passed+=(--window)

samples=$(mktemp -d "${TMPDIR:-/tmp}/cadclean-demo-files.XXXXXX")
trap 'chmod -R u+w "$samples"; rm -rf "$samples"' EXIT
# Infected files at several depths and in several letter cases, a read-only
# one the program cannot delete, and clean files beside them.
mkdir -p "$samples/Drawings/2019" "$samples/Support/acad.lsp" "$samples/Lisp"
for file in acad.lsp Drawings/acaddoc.lsp Drawings/2019/ACAD.FAS Lisp/Acad.vlx \
            Support/lcm.fas Support/acad.lsp/acad.mnl dwgrun.bat Lisp/acadapp.lsp; do
  echo "(princ \"sample infection file\")" >"$samples/$file"
done
chmod a-w "$samples/Lisp/acadapp.lsp"
for file in readme.txt Drawings/plan.dwg Drawings/2019/site.dwg Lisp/mytools.lsp \
            Support/acad.lsp/notes.txt acad.lsp.bak; do
  echo "a clean file that stays" >"$samples/$file"
done
echo "demo folder: $samples"

set +e
"$repo/tools/clean-folder.sh" --yes "${passed[@]+"${passed[@]}"}" "$samples" </dev/null
code=$?
set -e
if [ $code -eq 1 ] && [ ! -e "$samples/acad.lsp" ] && [ -e "$samples/Lisp/acadapp.lsp" ] &&
   [ "$(find "$samples" -type f | wc -l)" -eq 7 ]; then
  echo "demo: as it should be: the read-only acadapp.lsp stays, the other infection files went,"
  echo "demo: the clean files are untouched."
  exit 0
fi
exit $code
