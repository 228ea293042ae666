# Sourced: sets the environment every Wine run of the project uses.
#   source wine-env.sh PREFIX
# Exports WINE, WINESERVER, WINEPREFIX, WINEARCH, HOME (an empty folder of
# the prefix's own), LC_ALL=zh_CN.UTF-8 (ANSI code page 936) and LOCPATH when
# the locale had to be compiled locally.
#
# CADCLEAN_WINE_ARCH picks the prefix's kind: win64 (the default), where
# 64-bit programs run natively and 32-bit ones as under WoW64, or win32,
# where everything runs through the 32-bit Wine. The 32-bit Wine's every
# process goes through a user-mode emulator (tools/wine/install-wine32.sh);
# CADCLEAN_WINE_SLOWDOWN is the factor the time limits of a run grow by.
case "${CADCLEAN_WINE_ARCH:=win64}" in
  win64) WINE=/usr/lib/wine/wine64 CADCLEAN_WINE_SLOWDOWN=1 ;;
  win32) WINE=/usr/lib/wine/wine CADCLEAN_WINE_SLOWDOWN=5 ;;
  *) echo "wine-env: CADCLEAN_WINE_ARCH is win64 or win32, not $CADCLEAN_WINE_ARCH" >&2; return 1 ;;
esac
export WINEARCH=$CADCLEAN_WINE_ARCH CADCLEAN_WINE_ARCH CADCLEAN_WINE_SLOWDOWN
WINESERVER=/usr/lib/wine/wineserver
WINE_SAFE_HOME="$1.home"
export WINE WINESERVER WINE_SAFE_HOME
export WINEPREFIX="$1"
export HOME="$WINE_SAFE_HOME"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
  locale_dir="$(dirname "$1")/locale"
  if [ ! -d "$locale_dir/zh_CN.UTF-8" ]; then
    mkdir -p "$locale_dir"
    localedef -i zh_CN -f UTF-8 "$locale_dir/zh_CN.UTF-8" >/dev/null 2>&1 || true
  fi
  export LOCPATH="$locale_dir"
fi
{ export LC_ALL=zh_CN.UTF-8; } 2>/dev/null
