#!/usr/bin/env bash
# Every test of the project: host unit tests, the Linux clean's tests, then
# the Windows test programs and the end-to-end tests of the 64-bit build
# under the 64-bit Wine and of the 32-bit build under the 32-bit Wine.
# Installs what is missing first.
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
trap 'echo; echo "test: stopped during $preset_now; the tests after it did not run" >&2; exit 130' INT TERM HUP
bash tools/install-deps.sh

for preset in host linux win64 win32; do
  preset_now="the $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done

status=0
for preset in host linux win64 win32; do
  preset_now="the $preset tests"
  echo "=== tests: $preset"
  ctest --preset "$preset" || status=1
done
exit $status
