#!/usr/bin/env bash
# Makes a Wine prefix that sees no real file system: no z: drive, no links
# into $HOME, only its own c: drive. The program deletes files by name on
# every drive it can see, so it only ever runs in such a prefix.
#
#   safe-prefix.sh DIR      create DIR (if new) and make sure it is safe
#
# Also compiles the zh_CN.UTF-8 locale (code page 936) into DIR/../locale
# when the system lacks it; wine-env.sh points LOCPATH there.
set -euo pipefail
prefix=$(realpath -m "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine-env.sh" "$prefix"

mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9

if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$prefix" "$WINE_SAFE_HOME"
  HOME="$WINE_SAFE_HOME" WINEPREFIX="$prefix" WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all \
    "$WINE" wineboot -i >/dev/null 2>&1
  HOME="$WINE_SAFE_HOME" WINEPREFIX="$prefix" "$WINESERVER" -w
fi

# Wine itself refuses a prefix of the other kind, in words less plain.
if ! grep -qx "#arch=$CADCLEAN_WINE_ARCH" "$prefix/system.reg"; then
  echo "safe-prefix: $prefix is not a $CADCLEAN_WINE_ARCH prefix (CADCLEAN_WINE_ARCH)" >&2
  exit 1
fi

# Wine does not re-create a removed z:, but check every time all the same.
rm -f "$prefix/dosdevices/z:"
for link in "$prefix/dosdevices/"*; do
  name=$(basename "$link")
  case "$name" in
    c:) ;;
    *) [ -L "$link" ] && rm -f "$link" ;;
  esac
done
# Folders under drive_c/users linked to $HOME become plain folders.
find "$prefix/drive_c/users" -type l -print0 | while IFS= read -r -d '' link; do
  rm -f "$link"
  mkdir -p "$link"
done
# The title bar's buttons are glyphs of the symbol font Marlett. Debian's
# Wine looks for its own fonts in /usr/share/fonts, not where fonts-wine puts
# them (/usr/share/wine/fonts): without a copy in the prefix's Fonts folder,
# which Wine always reads, the buttons show the letters that stand for the
# glyphs (0, 1, r) in some other font.
fonts_dir="$prefix/drive_c/windows/Fonts"
if [ -f /usr/share/wine/fonts/marlett.ttf ] && [ -d "$fonts_dir" ] &&
   ! cmp -s /usr/share/wine/fonts/marlett.ttf "$fonts_dir/marlett.ttf"; then
  cp /usr/share/wine/fonts/marlett.ttf "$fonts_dir/marlett.ttf"
fi
# Refuse to go on if anything still leads out of the prefix.
if find "$prefix/drive_c" -type l -print -quit | grep -q .; then
  echo "safe-prefix: a symbolic link is left inside $prefix/drive_c" >&2
  exit 1
fi
