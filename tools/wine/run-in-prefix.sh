#!/usr/bin/env bash
# Runs one Windows program in a safe prefix (made on first use) and returns
# its exit code. Used by CTest as the emulator for the Windows test programs.
#
#   run-in-prefix.sh [--prefix DIR] [--drive LETTER=FOLDER]... PROGRAM.exe [ARGS...]
#
# --drive maps a folder made for the purpose as an extra drive letter; the
# mapping is removed again when the program ends. Without --prefix the
# prefix is $CADCLEAN_WINE_PREFIX or /tmp/cadclean-wine/prefix.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prefix=${CADCLEAN_WINE_PREFIX:-/tmp/cadclean-wine/prefix}
drives=()
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix) prefix=$2; shift 2 ;;
    --drive) drives+=("$2"); shift 2 ;;
    *) break ;;
  esac
done
prefix=$(realpath -m "$prefix")
"$here/safe-prefix.sh" "$prefix"
source "$here/wine-env.sh" "$prefix"

cleanup() { for d in "${drives[@]+"${drives[@]}"}"; do rm -f "$prefix/dosdevices/$(tr 'A-Z' 'a-z' <<<"${d%%=*}")"; done; }
trap cleanup EXIT
"$here/map-drives.sh" "$prefix" "${drives[@]+"${drives[@]}"}"
set +e
"$WINE" "$@"
code=$?
set -e
exit $code
