#!/usr/bin/env bash
# Builds the release zip of the sources in SOURCE afresh in BUILD, with the
# preset's settings: the program and the package, none of the test programs.
#
#   build-release.sh PRESET SOURCE BUILD
#
# BUILD is emptied first. The zip lands in BUILD as the package target
# leaves it in a preset's own build folder.
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: build-release.sh PRESET SOURCE BUILD" >&2
  exit 2
fi
preset=$1 source=$2 build=$(realpath -m "$3")

rm -rf "$build"
# The zip's times then come from the commit, whatever the caller's
# environment says.
unset SOURCE_DATE_EPOCH
cd "$source"
# Without these the package target, and CPack's install step, would first
# build every test program.
cmake --preset "$preset" -B "$build" \
  -DCMAKE_SKIP_PACKAGE_ALL_DEPENDENCY=ON -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$build" --target cadclean_release -j 2
cmake --build "$build" --target package
