#!/usr/bin/env bash
# Runs the window tests under Wine on an X server of their own, in a prefix
# that sees no real file system.
#
#   run-ui-tests.sh [--prefix DIR] TEST.exe [GTEST ARGS...]
#
# The prefix is DIR, or else /tmp/cadclean-ui/prefix; the first free X
# display from $CADCLEAN_UI_FIRST_DISPLAY (default 94) is used.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
prefix=/tmp/cadclean-ui/prefix
if [ "${1:-}" = --prefix ]; then
  prefix=$2
  shift 2
fi
prefix=$(realpath -m "$prefix")
"$repo/tools/wine/safe-prefix.sh" "$prefix"
source "$repo/tools/wine/wine-env.sh" "$prefix"

exec 8>"$prefix.run.lock"
flock 8

xvfb_pid=
cleanup() {
  "$WINESERVER" -k 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

display=${CADCLEAN_UI_FIRST_DISPLAY:-94}
while :; do
  if [ ! -e "/tmp/.X11-unix/X$display" ] && [ ! -e "/tmp/.X$display-lock" ]; then
    Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
      [ -e "/tmp/.X11-unix/X$display" ] && break
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$xvfb_pid" 2>/dev/null && [ -e "/tmp/.X11-unix/X$display" ]; then break; fi
    xvfb_pid=
  fi
  display=$((display + 1))
  if [ "$display" -gt 199 ]; then echo "run-ui-tests: no free X display" >&2; exit 1; fi
done
export DISPLAY=":$display"

# A virtual desktop of a fixed size, as the program meets it in the
# end-to-end runs, and no window manager's say in focus or placement.
if ! grep -q '^"Desktop"="Default"' "$prefix/user.reg" 2>/dev/null; then
  (cd "$prefix/drive_c" &&
    "$WINE" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f &&
    "$WINE" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f) >/dev/null 2>&1
  "$WINESERVER" -w
fi

program=$(realpath "$1")
shift
set +e
(cd "$prefix/drive_c" && timeout $((300 * CADCLEAN_WINE_SLOWDOWN)) "$WINE" "$program" "$@")
code=$?
set -e
exit $code
