# Sourced: sets the environment every Wine run of the project uses.
#   source wine-env.sh PREFIX
# Exports WINE, WINESERVER, WINEPREFIX, HOME (an empty folder of the
# prefix's own), LC_ALL=zh_CN.UTF-8 (ANSI code page 936) and LOCPATH when
# the locale had to be compiled locally.
WINE=/usr/lib/wine/wine64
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
