#!/usr/bin/env bash
# Every wrong use of tools/clean-folder.sh ends with code 2 and a message on
# standard error before anything is installed, built, run or changed: the
# folder stays byte for byte as it was, and no state folder is made.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
command=$repo/tools/clean-folder.sh

root=$(mktemp -d "${TMPDIR:-/tmp}/cadclean-usage.XXXXXX")
trap 'rm -rf "$root"' EXIT
folder=$root/disk
mkdir -p "$folder/Support" "$root/other"
echo '(princ "infection file")' >"$folder/acad.lsp"
echo '(princ "infection file")' >"$folder/Support/acaddoc.lsp"
echo "a clean file" >"$root/a-file.txt"
cache=$root/cache
mkdir -p "$cache"

listing() { (cd "$root" && find . -path ./cache -prune -o -printf '%y %m %p %l\n' | sort &&
             find . -path ./cache -prune -o -type f -print0 | sort -z | xargs -0 sha256sum); }
before=$(listing)

passes=0 failures=0
check() {  # DESCRIPTION COMMAND...
  if "${@:2}"; then passes=$((passes + 1)); else echo "FAILED: $1"; failures=$((failures + 1)); fi
}

# Each row: what it is | the expected message (a fixed string) | the arguments, tab-separated.
cases=(
  "an unknown option before the folder|unknown option --dry-run|--dry-run	$folder	--yes"
  "an unknown option alone|unknown option --verbose|--verbose"
  "two folders|one folder only|$folder	$root/other"
  "two folders after --|one folder only|--	$folder	$root/other"
  "--build-dir without its folder|--build-dir needs a folder|--build-dir"
  "--build-dir that is no build tree|holds no ui/cadclean.exe|--build-dir	$root/other	$folder"
  "no folder|no folder given|--yes"
  "no arguments at all|no folder given|"
  "a file instead of a folder|is not a folder|$root/a-file.txt"
  "a folder that does not exist|does not exist|$root/missing"
  "the root|is a system folder|/"
  "/proc|is a system folder|/proc"
  "--remove-state with a folder|--remove-state takes nothing else|--remove-state	$folder"
  "--list with --window|takes no --window|--list	--window	$folder"
  "a folder holding the state folder|holds the state folder|$root"
)
for row in "${cases[@]}"; do
  IFS='|' read -r what message arguments <<<"$row"
  args=()
  [ -z "$arguments" ] || IFS=$'\t' read -r -a args <<<"$arguments"
  set +e
  stderr=$(env -u DISPLAY XDG_CACHE_HOME="$cache" "$command" "${args[@]+"${args[@]}"}" </dev/null 2>&1 >/dev/null)
  code=$?
  set -e
  check "$what: exit code 2 (was $code)" [ "$code" -eq 2 ]
  check "$what: says '$message' (said: $stderr)" grep -qF -- "$message" <<<"$stderr"
done

# A folder holding the repository the command runs from: a copy of the
# command's scripts inside the folder, wherever the real one lies.
mkdir -p "$folder/copy"
cp -r "$repo/tools" "$folder/copy/"
set +e
stderr=$(env -u DISPLAY XDG_CACHE_HOME="$cache" "$folder/copy/tools/clean-folder.sh" --list "$folder" 2>&1 >/dev/null)
code=$?
set -e
check "a folder holding the repository: exit code 2 (was $code)" [ "$code" -eq 2 ]
check "a folder holding the repository: says so ($stderr)" grep -qF "holds this repository" <<<"$stderr"
rm -rf "$folder/copy"

# The X authority file and the folder that holds it.
set +e
stderr=$(env -u DISPLAY XDG_CACHE_HOME="$cache" XAUTHORITY="$folder/.Xauthority" "$command" --list "$folder" 2>&1 >/dev/null)
code=$?
set -e
check "a folder holding \$XAUTHORITY: exit code 2 (was $code)" [ "$code" -eq 2 ]
check "a folder holding \$XAUTHORITY: says so" grep -qF "holds the X authority file" <<<"$stderr"

check "no state folder was made by a wrong use" [ -z "$(ls -A "$cache")" ]
check "the folder is byte for byte as before" [ "$(listing)" = "$before" ]

# A state folder that is not the command's own is refused, and left as it is.
elsewhere=$root/elsewhere
mkdir -p "$elsewhere" && echo "keep" >"$elsewhere/q"
ln -s "$elsewhere" "$cache/cadclean"
set +e
stderr=$(env -u DISPLAY XDG_CACHE_HOME="$cache" "$command" --list "$folder" 2>&1 >/dev/null)
code=$?
set -e
check "a planted link as the state folder: exit code 2 (was $code)" [ "$code" -eq 2 ]
check "a planted link as the state folder: says so ($stderr)" grep -qF "was not made by" <<<"$stderr"
check "a planted link as the state folder: what it leads to is untouched" \
  [ "$(ls -A "$elsewhere")" = q ] && [ "$(cat "$elsewhere/q")" = keep ]
rm "$cache/cadclean"
mkdir "$cache/cadclean" && echo "keep" >"$cache/cadclean/q"
env -u DISPLAY XDG_CACHE_HOME="$cache" "$command" --remove-state >/dev/null 2>&1 || true
code=$(env -u DISPLAY XDG_CACHE_HOME="$cache" "$command" --list "$folder" >/dev/null 2>&1; echo $?)
check "a folder without the mark as the state folder: exit code 2 (was $code)" [ "$code" -eq 2 ]
check "a folder without the mark: neither used nor removed" [ "$(ls -A "$cache/cadclean")" = q ]

# --help is no error.
set +e
help=$("$command" --help 2>/dev/null)
code=$?
set -e
check "--help: exit code 0 and the usage on standard output" [ "$code" -eq 0 ]
check "--help: names --list" grep -q -- '--list' <<<"$help"

echo "checks: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
