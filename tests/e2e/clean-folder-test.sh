#!/usr/bin/env bash
# tools/clean-folder.sh as a person runs it, on a folder laid out like a
# Windows disk: what it lists before a run, what the run deletes, what it
# reports left and why, its exit codes, and that nothing outside the folder
# changes.
#
#   clean-folder-test.sh --build-dir WIN64_BUILD --work DIR
#
# DIR keeps the command's state folder (its Wine prefix) for later runs.
# Everything the test lays out lies in one temporary folder:
#
#   top/                              acad.fas readme.txt
#     above/                          acaddoc.lsp
#       outside/                      acad.lsp keep.dwg notes.txt
#       disk/                         the folder cleaned
#         Program Files/Autodesk/AutoCAD 2020/Support/{acad.lsp,acad.pgp}
#         Users/li/AppData/Roaming/Autodesk/ACAD.FAS
#         Users/li/Documents/图纸/项目A/{acaddoc.lsp,平面图 1.dwg}
#         Users/li/Desktop/acad.mnl                       read-only
#         照片 🙂/ 한국/ Ünïcode Ä/  acad.lsp each           outside code page 936
#         what?/acad.lsp                                  no Windows name
#         L260.../acad.lsp, L261.../acad.lsp              Windows paths of 260 and 261 characters
#         link-to-an-outside-folder -> ../outside
#         link-two-levels-above-outside -> top
#         link-to-the-folder-s-own-parent -> above
#         link-inside-the-folder -> Users/li               (inside: never reported)
#
# No link leads out of the temporary folder: if the containment ever broke,
# the scan would reach that folder and no further. As root it also runs the
# command as the user nobody on a folder of its own, with a folder it
# cannot read and one it cannot write.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)

build= work=
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build=$(realpath "$2"); shift 2 ;;
    --work) work=$(realpath -m "$2"); shift 2 ;;
    *) echo "clean-folder-test: unknown argument $1" >&2; exit 2 ;;
  esac
done
if [ -z "$build" ] || [ -z "$work" ]; then
  echo "usage: $0 --build-dir WIN64_BUILD --work DIR" >&2
  exit 2
fi
mkdir -p "$work"

root=$(mktemp -d /tmp/cadclean-clean.XXXXXX)
trap 'chmod -R u+w "$root" 2>/dev/null; rm -rf "$root"' EXIT
top=$root/top
above=$top/above
outside=$above/outside
disk=$above/disk
infection='(princ "infection file")'

support="Program Files/Autodesk/AutoCAD 2020/Support"
project="Users/li/Documents/图纸/项目A"
mkdir -p "$outside" "$disk/$support" "$disk/$project" "$disk/Users/li/Desktop" \
  "$disk/Users/li/AppData/Roaming/Autodesk"
echo "$infection" >"$top/acad.fas"
echo "clean, two levels above outside" >"$top/readme.txt"
echo "$infection" >"$above/acaddoc.lsp"
echo "$infection" >"$outside/acad.lsp"
echo "a clean drawing outside" >"$outside/keep.dwg"
echo "clean notes outside" >"$outside/notes.txt"

# A relative path to acad.lsp whose Windows path on d: has LENGTH characters.
deep_path() {
  python3 - "$1" <<'PYTHON'
import sys
length = int(sys.argv[1])
left, parts = length - len("d:\\") - len("\\acad.lsp"), []
while left > 0:
    size = min(100, left)
    if left - size == 1:
        size -= 1
    parts.append((f"L{length}" + "x" * 100)[:size])
    left -= size + (1 if left > size else 0)
print("/".join(parts) + "/acad.lsp")
PYTHON
}
reached=("$support/acad.lsp" "$project/acaddoc.lsp" "Users/li/AppData/Roaming/Autodesk/ACAD.FAS"
         "$(deep_path 260)")
outside_code_page=("照片 🙂/acad.lsp" "한국/acad.lsp" "Ünïcode Ä/acad.lsp")
too_long=$(deep_path 261)
read_only="Users/li/Desktop/acad.mnl"
for file in "${reached[@]}" "${outside_code_page[@]}" "what?/acad.lsp" "$too_long" "$read_only"; do
  mkdir -p "$disk/$(dirname "$file")"
  echo "$infection" >"$disk/$file"
done
chmod a-w "$disk/$read_only"
clean_files=("readme.txt" "$support/acad.pgp" "$project/平面图 1.dwg")
for file in "${clean_files[@]}"; do echo "a clean file that stays" >"$disk/$file"; done
ln -s ../outside "$disk/link-to-an-outside-folder"
ln -s "$top" "$disk/link-two-levels-above-outside"
ln -s "$above" "$disk/link-to-the-folder-s-own-parent"
ln -s Users/li "$disk/link-inside-the-folder"

# Every path under the temporary folder but the disk, with its type, mode,
# link target and, for a file, its content's sha256; and the same of all.
listing() {  # [--all]
  local prune=(-path ./top/above/disk -prune -o)
  [ "${1:-}" != --all ] || prune=()
  (cd "$root" && find . "${prune[@]}" -printf '%y %m %p %l\n' | sort &&
    find . "${prune[@]}" -type f -print0 | sort -z | xargs -0 sha256sum)
}
outside_before=$(listing)

passes=0 failures=0
check() {  # DESCRIPTION COMMAND...
  if "${@:2}"; then
    echo "ok: $1"; passes=$((passes + 1))
  else
    echo "FAILED: $1"; failures=$((failures + 1))
  fi
}
present() { [ -e "$1" ]; }
absent_from() { ! grep -qF -- "$1" "$2"; }
gone() { [ ! -e "$1" ] && [ ! -L "$1" ]; }
says() { grep -qF -- "$1" <<<"$output"; }
# LIST holds PATH on a line whose reason has TEXT.
listed_with() { grep -F -- "$2" "$1" | grep -qF -- "$3"; }

export XDG_CACHE_HOME=$work/cache
state=$XDG_CACHE_HOME/cadclean
run() {  # ARGS...: sets output and code
  set +e
  output=$(env -u DISPLAY CADCLEAN_CLEAN_FIRST_DISPLAY=91 "$repo/tools/clean-folder.sh" "$@" </dev/null 2>&1)
  code=$?
  set -e
  echo "$output"
}

echo "=== a link bearing an infection name: the run is refused"
ln -s ../../../readme.txt "$disk/Users/li/Desktop/acad.lsp"
everything_before=$(listing --all)
run --yes --build-dir "$build" "$disk"
check "exit code 2 (was $code)" [ "$code" -eq 2 ]
check "the link is listed" says "$disk/Users/li/Desktop/acad.lsp"
check "nothing changed" [ "$(listing --all)" = "$everything_before" ]
rm "$disk/Users/li/Desktop/acad.lsp"

echo "=== --list"
everything_before=$(listing --all)
run --list "$disk"
check "exit code 0 (was $code)" [ "$code" -eq 0 ]
check "nothing changed" [ "$(listing --all)" = "$everything_before" ]
check "it counts four files to delete" says "will be deleted: 4"
expected=$(for file in "${reached[@]}"; do echo "$disk/$file"; done | sort)
check "the list of files to delete is exactly those the program reaches" \
  [ "$(sort "$state/lists/will-be-deleted.txt")" = "$expected" ]
stay=$state/lists/will-stay.txt
check "the read-only file will stay, with its reason" listed_with "$stay" "$disk/$read_only" "read-only"
for file in "${outside_code_page[@]}"; do
  check "$file will stay: outside code page 936" listed_with "$stay" "$disk/$file" "outside code page 936"
done
check "what?/acad.lsp will stay: no Windows name" listed_with "$stay" "$disk/what?/acad.lsp" "no Windows name"
check "the 261-character path will stay: too long" listed_with "$stay" "$disk/$too_long" "longer than 260"
for file in "$outside/acad.lsp" "$top/acad.fas" "$above/acaddoc.lsp"; do
  check "${file#"$root"/} is listed as behind a link that leads outside" listed_with "$stay" "$file" "behind the link"
done
check "the link inside the folder is never named" absent_from "link-inside-the-folder" "$stay"

echo "=== the run"
clean_before=$(cd "$disk" && sha256sum "${clean_files[@]}")
run --yes --build-dir "$build" "$disk"
check "exit code 1: infection names are left (was $code)" [ "$code" -eq 1 ]
for file in "${reached[@]}"; do check "d:/$file is deleted" gone "$disk/$file"; done
for file in "${outside_code_page[@]}" "what?/acad.lsp" "$too_long" "$read_only"; do
  check "d:/$file is still there" present "$disk/$file"
done
check "the clean files in the folder are unchanged" [ "$(cd "$disk" && sha256sum "${clean_files[@]}")" = "$clean_before" ]
check "everything outside the folder is byte for byte as before" [ "$(listing)" = "$outside_before" ]
left=$state/lists/left.txt
check "the read-only file is reported left, with chmod u+w" \
  bash -c 'grep -F -A2 -- "$1" <<<"$2" | grep -qF "chmod u+w"' _ "$disk/$read_only" "$output"
for file in "${outside_code_page[@]}"; do
  check "$file is reported left: outside code page 936" listed_with "$left" "$disk/$file" "outside code page 936"
done
check "the 261-character path is reported left" listed_with "$left" "$disk/$too_long" "longer than 260"
check "what lies behind the outside links is reported left" listed_with "$left" "$outside/acad.lsp" "behind the link"
check "the run says what c: is" says "c: is Wine's own drive"
check "the run says the state folder's size and how to remove it" says "--remove-state removes it"

echo "=== the rest mended by hand, the run again"
chmod u+w "$disk/$read_only"
for file in "${outside_code_page[@]}" "what?/acad.lsp" "$too_long"; do rm "$disk/$file"; done
rm "$disk/link-to-an-outside-folder" "$disk/link-two-levels-above-outside" "$disk/link-to-the-folder-s-own-parent"
run --yes --build-dir "$build" "$disk"
check "exit code 0: no infection name is left (was $code)" [ "$code" -eq 0 ]
check "the formerly read-only file is deleted" gone "$disk/$read_only"
check "it says the folder is clean" says "No file bearing an infection name is left"
check "the clean files in the folder are unchanged" [ "$(cd "$disk" && sha256sum "${clean_files[@]}")" = "$clean_before" ]
check "everything outside the folder is byte for byte as before" [ "$(listing)" = "$outside_before" ]

echo "=== a program that ends before its scan does"
broken=$root/broken-build
mkdir -p "$broken/ui" "$broken/tests/e2e"
cp "$build/tests/e2e/cadclean_demo_scan.exe" "$broken/tests/e2e/"
# The scan driver, started with no arguments, ends at once with code 2.
cp "$build/tests/e2e/cadclean_demo_scan.exe" "$broken/ui/cadclean.exe"
echo "$infection" >"$disk/acad.lsp"
run --yes --build-dir "$broken" "$disk"
check "exit code 3 (was $code)" [ "$code" -eq 3 ]
check "it says the program crashed" says "the program crashed"
check "the infection file is reported left" says "$disk/acad.lsp"
rm "$disk/acad.lsp"

if [ "$(id -u)" -eq 0 ]; then
  echo "=== as the user nobody, on a folder of its own"
  # The command and the programs where nobody can read them.
  mine=$root/nobody
  mkdir -p "$mine/repo" "$mine/build/ui" "$mine/build/tests/e2e" "$mine/cache" "$mine/disk/Drawings"
  cp -r "$repo/tools" "$mine/repo/"
  cp "$build/ui/cadclean.exe" "$mine/build/ui/"
  cp "$build/tests/e2e/cadclean_demo_scan.exe" "$mine/build/tests/e2e/"
  echo "$infection" >"$mine/disk/Drawings/acad.lsp"
  chown -R 65534:65534 "$mine"
  chmod 755 "$root" "$top" "$above"
  # Root's folders inside: one nobody cannot read, one it cannot write.
  mkdir -p "$mine/disk/locked" "$mine/disk/not-mine"
  echo "$infection" >"$mine/disk/locked/acad.lsp"
  echo "$infection" >"$mine/disk/not-mine/acaddoc.lsp"
  chmod 700 "$mine/disk/locked"
  chmod 755 "$mine/disk/not-mine"
  set +e
  output=$(setpriv --reuid=65534 --regid=65534 --clear-groups \
    env -i PATH="$PATH" XDG_CACHE_HOME="$mine/cache" TMPDIR="$mine" CADCLEAN_CLEAN_FIRST_DISPLAY=91 \
    "$mine/repo/tools/clean-folder.sh" --yes --build-dir "$mine/build" "$mine/disk" </dev/null 2>&1)
  code=$?
  set -e
  echo "$output"
  check "exit code 1: a folder could not be read, a file could not go (was $code)" [ "$code" -eq 1 ]
  check "its own infection file is deleted" gone "$mine/disk/Drawings/acad.lsp"
  check "the file in the folder it cannot write is still there" present "$mine/disk/not-mine/acaddoc.lsp"
  check "the file in the folder it cannot read is still there" present "$mine/disk/locked/acad.lsp"
  check "the folder it cannot read is reported" bash -c 'grep -F -A1 -- "$1" <<<"$2" | grep -qF "cannot be read by nobody"' \
    _ "$mine/disk/locked" "$output"
  check "the file in the folder it cannot write is reported, with the reason" \
    bash -c 'grep -F -A1 -- "$1" <<<"$2" | grep -qF "not writable by nobody"' _ "$mine/disk/not-mine/acaddoc.lsp" "$output"
else
  echo "=== as another user: skipped (the test runs as $(id -un), not root)"
fi

echo "checks: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
