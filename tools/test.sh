#!/usr/bin/env bash
# Every test of the project: host unit tests, the Windows test programs and
# the end-to-end tests under Wine (64-bit build), and the static checks of
# the 32-bit build. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh

for preset in host win64 win32; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done

status=0
for preset in host win64 win32; do
  echo "=== tests: $preset"
  ctest --preset "$preset" || status=1
done
exit $status
