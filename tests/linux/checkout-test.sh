#!/usr/bin/env bash
# tools/clean-folder.sh in a checkout where it cannot build: a build folder
# this user cannot write, a CMake older than the presets need, no compiler.
# Each ends with exit code 2 and a message saying what to do, and the
# program already in the build folder never runs; one that is up to date
# with the checkout does. The checkout is a copy holding the script, the
# build files and a program that only notes that it ran.
#
#   checkout-test.sh
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)

root=$(mktemp -d "${TMPDIR:-/tmp}/cadclean-checkout.XXXXXX")
chmod 755 "$root"
trap 'rm -rf "$root"' EXIT
checkout=$root/checkout
program=$checkout/build/clean/cadclean
sources=("$checkout/scan" "$checkout/platform" "$checkout/ui" "$checkout/cmake" "$checkout/release/linux")
mkdir -p "$checkout/tools" "${sources[@]}" "$checkout/build/clean" "$root/disk"
cp "$repo/tools/clean-folder.sh" "$repo/tools/install-deps.sh" "$checkout/tools/"
cp "$repo/CMakeLists.txt" "$repo/CMakePresets.json" "$checkout/"
: >"$checkout/scan/scan_procedure.cpp"
printf '#!/bin/sh\necho "the program in the build folder ran"\n' >"$program"
chmod 755 "$program"
program_is_stale() {
  touch -d '1 hour ago' "$program"
  touch "$checkout/scan/scan_procedure.cpp"
}
program_is_current() {
  find "$checkout" -path "$checkout/build" -prune -o -exec touch -d '1 hour ago' {} +
  touch "$program"
}

# A CMake as Ubuntu 22.04 has it: 3.22 reads no presets of version 6.
old_cmake=$root/old-cmake
mkdir -p "$old_cmake"
cat >"$old_cmake/cmake" <<'SCRIPT'
#!/bin/sh
if [ "$1" = --version ]; then printf 'cmake version 3.22.1\n\nCMake suite maintained and supported by Kitware (kitware.com/cmake).\n'; exit 0; fi
echo 'CMake Error: Could not read presets from .: Unrecognized "version" field' >&2
exit 1
SCRIPT
chmod +x "$old_cmake/cmake"

# Every command of this PATH but the compilers.
no_compiler=$root/no-compiler
mkdir -p "$no_compiler"
IFS=: read -r -a path_folders <<<"$PATH"
for folder in "${path_folders[@]}"; do
  [ -d "$folder" ] && ln -s "$folder"/* "$no_compiler/" 2>/dev/null || true  # the first of a name wins, as on PATH
done
find "$no_compiler" \( -name '*g++*' -o -name '*gcc*' -o -name 'c++*' -o -name cc -o -name '*-cc' -o -name 'clang*' \) -delete

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# WHAT MESSAGE RAN(yes|no) CODE COMMAND...: the script's exit code, its
# message, whether the program in the build folder ran, and no raw error of
# bash's.
expect() {
  local what=$1 message=$2 ran=$3 expected=$4 code=0
  shift 4
  "$@" --list "$root/disk" >"$root/out" 2>"$root/err" </dev/null || code=$?
  [ "$code" -eq "$expected" ] || fail "$what: exit code $code, not $expected: $(cat "$root/err")"
  [ -z "$message" ] || grep -qF -- "$message" "$root/err" || fail "$what: no '$message' in: $(cat "$root/err")"
  if grep -qE '(line [0-9]+|clean-folder\.sh): .*(denied|not found|No such)' "$root/err"; then
    fail "$what: a raw error of bash's: $(cat "$root/err")"
  fi
  case "$ran" in
    yes) grep -q "the program in the build folder ran" "$root/out" || fail "$what: the program did not run" ;;
    no) ! grep -q "the program in the build folder ran" "$root/out" || fail "$what: the program in the build folder ran" ;;
  esac
}

program_is_stale
expect "a CMake older than the presets need" "CMake 3.22.1 is older than 3.25" no 2 \
  env PATH="$old_cmake:$PATH" "$checkout/tools/clean-folder.sh"
expect "no compiler" "g++ is not on this PATH" no 2 \
  env PATH="$no_compiler" "$checkout/tools/clean-folder.sh"

if [ "$(id -u)" -eq 0 ]; then
  as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all)
  expect "a build folder nobody may write, its program older than the sources" \
    "$checkout/build/clean is not writable for nobody ($checkout/build/clean belongs to root)" no 2 \
    "${as_nobody[@]}" "$checkout/tools/clean-folder.sh"
  program_is_current
  expect "a build folder nobody may write, its program up to date" "" yes 0 \
    "${as_nobody[@]}" "$checkout/tools/clean-folder.sh"
  rm -rf "$checkout/build"
  expect "no build folder, and a checkout nobody may write" "($checkout belongs to root), and the program there is not built yet" no 2 \
    "${as_nobody[@]}" "$checkout/tools/clean-folder.sh"
else
  echo "note: not root, so the build folder another user cannot write is not tried (it needs setpriv to nobody)"
fi

[ $failures -eq 0 ] && echo "checkout: passed"
[ $failures -eq 0 ]
