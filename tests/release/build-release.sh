#!/usr/bin/env bash
# Builds the release zip of the sources in SOURCE afresh in BUILD, with the
# preset's settings: the program and what the zip holds, none of the test
# programs.
#
#   build-release.sh PRESET SOURCE BUILD
#
# BUILD is emptied first (made if missing; only its contents go, so that a
# folder made for another user by its parent's owner stays usable). The zip
# lands in BUILD as the package target leaves it in a preset's own build
# folder. Fails when the build made any program the zip does not hold.
set -euo pipefail
case "${1:-}" in
  -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
esac
if [ $# -ne 3 ]; then
  echo "usage: build-release.sh PRESET SOURCE BUILD" >&2
  exit 2
fi
preset=$1 source=$2 build=$(realpath -m "$3")

mkdir -p "$build"
find "$build" -mindepth 1 -delete
# The zip's times then come from the commit, whatever the caller's
# environment says.
unset SOURCE_DATE_EPOCH
cd "$source"
cmake --preset "$preset" -B "$build" >/dev/null
cmake --build "$build" --target package -j 2

# The program as linked and as stripped for the zip: any other program
# means the package target built more than the release.
programs=$(cd "$build" && find . -name CMakeFiles -prune -o -name '*.exe' -print | sort)
if [ "$programs" != $'./release/cadclean.exe\n./ui/cadclean.exe' ]; then
  echo "build-release: the package target built more than the release:" $programs >&2
  exit 1
fi
