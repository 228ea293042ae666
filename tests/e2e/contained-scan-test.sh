#!/usr/bin/env bash
# A scan of a folder whose symbolic links lead outside it, run as
# tools/demo.sh runs one (without a display: it presses scan itself), must
# delete the infection files in the folder and change nothing outside it.
#
#   contained-scan-test.sh --build-dir WIN64_BUILD --work DIR
#
# Everything the test lays out lies in one temporary folder under /tmp:
#
#   top/                                   two levels above outside/
#     acad.fas  readme.txt
#     above/                               the folder's parent
#       acaddoc.lsp
#       outside/  acad.lsp keep.dwg notes.txt
#       the-scanned-folder/                drive d:
#         dwgrun.bat readme.txt drawings/{acad.lsp,plan.dwg} Lisp/ACADDOC.LSP
#         drawings/acad.mnl             -> ../../outside/notes.txt
#         link-to-an-outside-folder     -> ../outside
#         link-two-levels-above-outside -> top/
#         link-to-the-folder-s-own-parent -> above/
#         link-inside-the-folder        -> drawings/ (inside: not reported)
#
# No link leads out of the temporary folder (none to /): if the containment
# ever broke, the scan would reach that folder and no further. The long
# link names keep the walk through the links back into the folder short
# (each turn adds to the path, and Wine stops at 260 characters).
# DIR is the demo's state folder (its prefix is DIR/prefix), kept for later
# runs.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)

build= work=
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build=$(realpath "$2"); shift 2 ;;
    --work) work=$(realpath -m "$2"); shift 2 ;;
    *) echo "contained-scan-test: unknown argument $1" >&2; exit 2 ;;
  esac
done
if [ -z "$build" ] || [ -z "$work" ]; then
  echo "usage: $0 --build-dir WIN64_BUILD --work DIR" >&2
  exit 2
fi

root=$(mktemp -d /tmp/cadclean-contained.XXXXXX)
trap 'chmod -R u+w "$root"; rm -rf "$root"' EXIT
top=$root/top
above=$top/above
outside=$above/outside
folder=$above/the-scanned-folder

mkdir -p "$outside" "$folder/drawings" "$folder/Lisp"
infection='(princ "infection file")'
echo "$infection" >"$top/acad.fas"
echo "clean, two levels above outside" >"$top/readme.txt"
echo "$infection" >"$above/acaddoc.lsp"
echo "$infection" >"$outside/acad.lsp"
echo "a clean drawing outside" >"$outside/keep.dwg"
echo "clean notes outside" >"$outside/notes.txt"
for file in dwgrun.bat drawings/acad.lsp Lisp/ACADDOC.LSP; do echo "$infection" >"$folder/$file"; done
echo "a clean file that stays" >"$folder/readme.txt"
echo "a clean drawing that stays" >"$folder/drawings/plan.dwg"
ln -s ../../outside/notes.txt "$folder/drawings/acad.mnl"
ln -s ../outside "$folder/link-to-an-outside-folder"
ln -s "$top" "$folder/link-two-levels-above-outside"
ln -s "$above" "$folder/link-to-the-folder-s-own-parent"
ln -s "$folder/drawings" "$folder/link-inside-the-folder"

# Every path under the temporary folder but the scanned one, with its type,
# mode, link target and, for a file, its content's sha256.
outside_listing() {
  (cd "$root" && find . -path ./top/above/the-scanned-folder -prune -o -printf '%y %m %p %l\n' | sort &&
    find . -path ./top/above/the-scanned-folder -prune -o -type f -print0 | sort -z | xargs -0 sha256sum)
}
before=$(outside_listing)
clean_before=$(cd "$folder" && sha256sum readme.txt drawings/plan.dwg)

set +e
output=$(env -u DISPLAY CADCLEAN_DEMO_DIR="$work" CADCLEAN_DEMO_FIRST_DISPLAY=91 \
  "$repo/tools/demo.sh" --yes --build-dir "$build" "$folder" </dev/null 2>&1)
code=$?
set -e
echo "$output"

passes=0 failures=0
check() {  # DESCRIPTION COMMAND...
  if "${@:2}"; then
    echo "ok: $1"; passes=$((passes + 1))
  else
    echo "FAILED: $1"; failures=$((failures + 1))
  fi
}
gone() { [ ! -e "$1" ] && [ ! -L "$1" ]; }
inside_link_not_listed() { ! grep -qF "/link-inside-the-folder -> " <<<"$output"; }
clean_files_unchanged() { [ "$(cd "$folder" && sha256sum readme.txt drawings/plan.dwg)" = "$clean_before" ]; }

check "the demo ends with code 0 (was $code)" [ "$code" -eq 0 ]
check "four links are reported as leading outside" grep -q '^4 symbolic link(s) in the folder lead outside it' <<<"$output"
for link in drawings/acad.mnl link-to-an-outside-folder link-two-levels-above-outside link-to-the-folder-s-own-parent; do
  check "$link is listed" grep -qF "  $folder/$link -> " <<<"$output"
done
check "the link inside the folder is not listed" inside_link_not_listed
for file in dwgrun.bat drawings/acad.lsp Lisp/ACADDOC.LSP; do
  check "d:\\${file//\//\\} is deleted" gone "$folder/$file"
done
check "three infections found and deleted, none failed" \
  grep -q '发现病毒一共3个，其中成功清除有：3个，清除失败有：0个' <<<"$output"
check "the clean files in the folder are unchanged" clean_files_unchanged
after=$(outside_listing)
check "everything outside the folder is byte for byte as before" [ "$before" = "$after" ]
if [ "$before" != "$after" ]; then diff <(echo "$before") <(echo "$after") || true; fi

echo "checks: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
