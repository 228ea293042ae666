#!/usr/bin/env bash
# Checks a release zip from its bytes alone, as a Windows user receives it:
# its entries, the program inside (stripped, a GUI program importing only
# the given DLLs, with its version and its manifest), the program's SHA-256,
# the guide and the licence, and the zip's own SHA-256 beside it.
#
#   check-release.sh --zip ZIP --objdump OBJDUMP --windres WINDRES --format FORMAT
#                    [--absent TEXT]... -- DLL...
#
# FORMAT is objdump's name of the program's file format (pei-i386,
# pei-x86-64); each --absent TEXT (a build or source folder) must appear
# nowhere in the program.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
usage() {
  echo "usage: check-release.sh --zip ZIP --objdump OBJDUMP --windres WINDRES --format FORMAT [--absent TEXT]... -- DLL..." >&2
  exit 2
}
zip='' objdump='' windres='' format='' absent=()
while [ $# -gt 0 ]; do
  case "$1" in
    --zip|--objdump|--windres|--format|--absent)
      [ $# -ge 2 ] || usage
      case "$1" in
        --zip) zip=$2 ;; --objdump) objdump=$2 ;; --windres) windres=$2 ;;
        --format) format=$2 ;; --absent) absent+=("$2") ;;
      esac
      shift 2 ;;
    --) shift; break ;;
    *) usage ;;
  esac
done
[ -n "$zip" ] && [ -n "$objdump" ] && [ -n "$windres" ] && [ -n "$format" ] && [ $# -gt 0 ] || usage
[ -f "$zip" ] || { echo "check-release: no zip at $zip" >&2; exit 1; }
zip=$(realpath "$zip")

# The guide's name is Chinese: listing and unpacking need a UTF-8 locale.
export LC_ALL=C.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

# Exactly these entries, at the top of the zip: Windows' "Extract All" puts
# them in a folder named after the zip.
expected_entries=$'LICENSE.txt\ncadclean.exe\ncadclean.exe.sha256\n使用说明.txt'
# In name order, whatever order the builder's file system lists them in
# (release/pack-zip.py).
entries=$(cmake -E tar tf "$zip")
[ "$entries" = "$expected_entries" ] || fail "entries of $(basename "$zip"):"$'\n'"$entries"$'\n'"expected:"$'\n'"$expected_entries"
(cd "$work" && cmake -E tar xf "$zip")

# The zip's own SHA-256, beside it, as sha256sum checks it.
(cd "$(dirname "$zip")" && sha256sum --check --status "$(basename "$zip").sha256") ||
  fail "$(basename "$zip").sha256 does not match the zip"

program=$work/cadclean.exe
(cd "$work" && sha256sum --check --status cadclean.exe.sha256) || fail "cadclean.exe.sha256 does not match cadclean.exe"

debug_sections=$("$objdump" -h "$program" | awk '$2 ~ /^\.debug_/ { print $2 }')
[ -z "$debug_sections" ] || fail "cadclean.exe is not stripped: "$debug_sections
"$here/../../tools/check-pe.sh" "$objdump" "$program" "$format" windows "$@" || fail "cadclean.exe: see above"
for text in "${absent[@]}"; do
  ! grep -qF -- "$text" "$program" || fail "cadclean.exe holds the build path $text"
done

# The version resource and the manifest, as windres reads them back.
# windres writes non-ASCII strings as UTF-16 escapes: \x6740\x6bd2\x8f6f\x4ef6
# is 杀毒软件, so both names read "TovrinCAD杀毒软件" as the window's title
# "TovrinCAD杀毒软件 V2.3" names the program.
resources=$("$windres" -i "$program" -O rc)
product='L"TovrinCAD\x6740\x6bd2\x8f6f\x4ef6"'
for line in \
  ' FILEVERSION 2, 3, 0, 0' \
  ' PRODUCTVERSION 2, 3, 0, 0' \
  "      VALUE \"FileDescription\", $product" \
  "      VALUE \"ProductName\", $product" \
  '      VALUE "FileVersion", "2.3"' \
  '      VALUE "ProductVersion", "2.3"' \
  '      VALUE "OriginalFilename", "cadclean.exe"' \
  '1 24 /* RT_MANIFEST */'; do
  grep -qxF -- "$line" <<<"$resources" || fail "resources lack the line: $line"
done
grep -qF 'requestedExecutionLevel level=""highestAvailable""' <<<"$resources" ||
  fail "the manifest does not ask for the highest rights the user has"

# Notepad shows the guide rightly on every Windows version only as UTF-8
# with a byte-order mark and CRLF line ends.
guide=$work/使用说明.txt
[ "$(head -c 3 "$guide" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "the guide does not start with a UTF-8 byte-order mark"
iconv -f UTF-8 -t UTF-8 "$guide" >/dev/null 2>&1 || fail "the guide is not valid UTF-8"
for text in "$guide" "$work/LICENSE.txt"; do
  [ "$(grep -c $'\r$' "$text")" = "$(wc -l <"$text")" ] || fail "$(basename "$text") has a line without CRLF"
  ! grep -qE '@[A-Za-z_][A-Za-z0-9_]*@' "$text" || fail "$(basename "$text") holds an unreplaced @VARIABLE@"
done
grep -q '^MIT License' "$work/LICENSE.txt" || fail "LICENSE.txt is not the MIT licence"
# Every name the scan deletes, each a whole word of the guide.
for name in _desktop.ini acaddoc.lsp acad.lsp acad.fas acad.sys acad.ini lcm.fas \
  dwgrun.exe dwgrun.bat winsys.ini acad.vlx acad2007.fas acad.mnl acaddoc.fas winfas.ini \
  acadapq.lsp acadappp.lsp acadapp.lsp acad.chw arxfucker.dll fsutk.dll liprip.dll styzwt.exe; do
  grep -qE "(^|[^[:alnum:]_.])${name//./\\.}([^[:alnum:]_.]|$)" "$guide" || fail "the guide does not name $name"
done

if [ $failed -eq 0 ]; then
  echo "$(basename "$zip"): entries, program, version, manifest, guide and sums as expected"
fi
exit $failed
