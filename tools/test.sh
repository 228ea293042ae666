#!/usr/bin/env bash
# Every test of the project: host unit tests, the Linux clean's tests, then
# the Windows test programs and the end-to-end tests of the 64-bit build
# under the 64-bit Wine and of the 32-bit build under the 32-bit Wine.
# Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh

for preset in host linux win64 win32; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done

status=0
for preset in host linux win64 win32; do
  echo "=== tests: $preset"
  ctest --preset "$preset" || status=1
done
exit $status
