#!/usr/bin/env bash
# Builds the release archive of the sources in SOURCE afresh in BUILD, with
# the preset's settings: the program and what the archive holds, none of the
# test programs.
#
#   build-release.sh PRESET SOURCE BUILD PROGRAM...
#
# BUILD is emptied first (made if missing; only its contents go, so that a
# folder made for another user by its parent's owner stays usable). The
# archive lands in BUILD as the package target leaves it in a preset's own
# build folder. Each PROGRAM is a path in BUILD of a program the release
# build makes (as linked, and as stripped for the archive): the build fails
# when it made any other program.
set -euo pipefail
case "${1:-}" in
  -h|--help) awk 'NR > 1 { if (!/^#/) exit; sub(/^# ?/, ""); print }' "$0"; exit 0 ;;
esac
if [ $# -lt 4 ]; then
  echo "usage: build-release.sh PRESET SOURCE BUILD PROGRAM..." >&2
  exit 2
fi
preset=$1 source=$2 build=$(realpath -m "$3")
shift 3

mkdir -p "$build"
find "$build" -mindepth 1 -delete
# The archive's times then come from the commit, whatever the caller's
# environment says.
unset SOURCE_DATE_EPOCH
cd "$source"
cmake --preset "$preset" -B "$build" >/dev/null
cmake --build "$build" --target package -j 2

# Any program for the release's system beyond the release's means the
# package target built more than the release: test programs, that is, not
# the tools the build runs on the build machine (a Windows build's icon
# maker). A program is an executable file (the linker leaves its programs
# so) with the first bytes of the release's (MZ, ELF); CMake's own checks
# build theirs under CMakeFiles.
magic() { head -c 4 -- "$1" | od -An -tx1 | tr -d ' \n'; }
if [ ! -f "$build/$1" ]; then
  echo "build-release: the package target made no $1" >&2
  exit 1
fi
kind=$(magic "$build/$1")
programs=$(cd "$build" && find . -name CMakeFiles -prune -o -type f -perm -u+x -print | sort |
  while read -r file; do [ "$(magic "$file")" != "$kind" ] || echo "$file"; done)
expected=$(printf './%s\n' "$@" | sort)
if [ "$programs" != "$expected" ]; then
  echo "build-release: the package target built other programs than the release's:" $programs >&2
  exit 1
fi
