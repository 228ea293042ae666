#!/usr/bin/env bash
# Every test of the project: host unit tests, the Linux clean's tests (and
# a part of them again under AddressSanitizer with UndefinedBehaviorSanitizer
# and under ThreadSanitizer, with the fuzz targets for a short time), then
# the Windows test programs and the end-to-end tests of the 64-bit build
# under the 64-bit Wine and of the 32-bit build under the 32-bit Wine.
# Installs what is missing first.
#
# The Windows and sanitizer builds are made while the host and Linux tests
# run, which mostly wait (on hung mounts, signals, the kernel) rather than
# compute; the Linux tests run four at a time.
#
#   tools/test.sh            (no arguments; tools/test.sh --help: this text)
set -euo pipefail
case "${1:-}" in
  '') ;;
  -h|--help) awk 'NR > 1 { if (!/^#/) exit; sub(/^# ?/, ""); print }' "$0"; exit 0 ;;
  *) echo "test: takes no arguments (one preset's tests: ctest --preset NAME, see README.md)" >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."
preset_now="the install step"
builder=
stopped() {
  [ -z "$builder" ] || kill -- "-$builder" 2>/dev/null || true
  echo; echo "test: stopped during $preset_now; the tests after it did not run" >&2
  exit 130
}
trap stopped INT TERM HUP
bash tools/install-deps.sh

for preset in host linux; do
  preset_now="the $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done

# The other builds, meanwhile, in a process group of their own (so that a
# stop ends them too); what they print goes to a file, shown on failure.
mkdir -p build
later_builds=(win64 win32 linux-asan linux-tsan)
set -m
(
  for preset in "${later_builds[@]}"; do
    echo "=== build: $preset"
    cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" || exit 1
  done
) >build/later-builds.log 2>&1 &
builder=$!
set +m

status=0
for preset in host linux; do
  preset_now="the $preset tests"
  echo "=== tests: $preset"
  ctest --preset "$preset" || status=1
done

preset_now="the ${later_builds[*]} builds"
echo "=== waiting for the builds of ${later_builds[*]}"
if ! wait "$builder"; then
  builder=
  tail -n 60 build/later-builds.log
  echo "test: a build failed (all of what it said is in build/later-builds.log)" >&2
  exit 1
fi
builder=

# Under each sanitizer: the tests labelled so (ctest -L sanitized: the unit
# tests, the runs where threads and signals meet, the random trees at -j 0,
# 1, 4 and 64, the fuzz targets); ctest --preset linux-asan runs them all.
for preset in linux-asan linux-tsan win64 win32; do
  preset_now="the $preset tests"
  echo "=== tests: $preset"
  case $preset in
    linux-*) ctest --preset "$preset" -L sanitized || status=1 ;;
    *) ctest --preset "$preset" || status=1 ;;
  esac
done
exit $status
