#!/usr/bin/env bash
# Makes every window of a prefix open inside one Wine virtual desktop of a
# fixed size: windows get a frame and a title bar without a window manager,
# and the program sees a known screen size. Does nothing when already set.
#
#   virtual-desktop.sh PREFIX [WIDTHxHEIGHT]     (default 1024x768)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(realpath -m "$1")
size=${2:-1024x768}
source "$here/wine-env.sh" "$prefix"

if grep -q '^"Desktop"="Default"' "$prefix/user.reg" 2>/dev/null &&
   grep -q "^\"Default\"=\"$size\"" "$prefix/user.reg" 2>/dev/null; then
  exit 0
fi
cd "$prefix/drive_c"
"$WINE" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
"$WINE" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$size" /f >/dev/null 2>&1
# The registry reaches user.reg when the server goes away.
"$WINESERVER" -w
