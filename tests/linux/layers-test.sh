#!/usr/bin/env bash
# The Linux side's includes go down only: platform/linux/ (the system's
# calls) includes nothing of the layers above it, platform/folder_drives/
# (the drives served from folders) nothing of the terminal or the engine,
# and the engine nothing of the Linux side. The libraries' links follow the
# same order (cmake/linux-program.cmake); this catches an include that a
# library would only meet at link time.
#
#   layers-test.sh [SOURCE]   (default: this checkout)
set -euo pipefail
case ${1:-} in
  -h|--help) sed -n '2,9{s/^# \{0,1\}//;p}' "$0"; exit 0 ;;
esac
repo=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$repo"

failures=0
# check FOLDER-GLOB ALLOWED-REGEX: every quoted include of the files must match.
check() {
  local files=$1 allowed=$2 line
  while IFS= read -r line; do
    echo "FAILED: an include goes up or across: $line"
    failures=$((failures + 1))
  done < <(grep -HnE '^#include "' $files | grep -vE "#include \"($allowed)\"")
}

portable='platform/[a-z0-9_]+\.h'
check 'platform/linux/*' "platform/linux/[a-z0-9_]+\.(h|inc)|$portable"
check 'platform/folder_drives/*' "platform/(linux|folder_drives)/[a-z0-9_]+\.(h|inc)|$portable"
check 'scan/* platform/*.h platform/*.cpp' "scan/[a-z0-9_]+\.h|$portable|ui/window_events\.h"
check 'ui/terminal/*' "platform/(linux|folder_drives)/[a-z0-9_]+\.h|$portable|scan/[a-z0-9_]+\.h|ui/window_events\.h|ui/terminal/[a-z0-9_]+\.(h|inc)"

[ $failures -eq 0 ] && echo "layers: every include goes down"
[ $failures -eq 0 ]
