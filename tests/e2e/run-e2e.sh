#!/usr/bin/env bash
# Runs the end-to-end driver against the real program under Wine.
#
#   run-e2e.sh --program cadclean.exe --idle idle.exe --driver cadclean_e2e.exe
#              --work DIR [GTEST ARGS...]
#
# Everything happens in a prefix that sees no real file system
# (tools/wine/safe-prefix.sh) inside a Wine virtual desktop of 1024x768 on an
# Xvfb of our own. The prefix sees exactly four drives:
#   c:  the prefix's own drive_c (scanned too; it holds no infection names)
#   d:, e:  empty fixture folders under DIR, filled by the driver
#   q:  the programs and the artifacts; the scan never looks at q:
# Screenshots (GDI copies NAME.png, X display pictures NAME-x11.png) and the
# JUnit XML end up in DIR/drive-q/artifacts.
# The prefix is DIR/prefix unless CADCLEAN_E2E_PREFIX names another; the
# first free X display from CADCLEAN_E2E_FIRST_DISPLAY (default 81) is used.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)

program= idle= driver= work=
while [ $# -gt 0 ]; do
  case "$1" in
    --program) program=$(realpath "$2"); shift 2 ;;
    --idle) idle=$(realpath "$2"); shift 2 ;;
    --driver) driver=$(realpath "$2"); shift 2 ;;
    --work) work=$(realpath -m "$2"); shift 2 ;;
    *) break ;;
  esac
done
if [ -z "$program" ] || [ -z "$idle" ] || [ -z "$driver" ] || [ -z "$work" ]; then
  echo "usage: $0 --program EXE --idle EXE --driver EXE --work DIR [gtest args]" >&2
  exit 2
fi

# Always an X server of our own (stopped again by with-display.sh), so that
# nothing shows on the user's display and the screen is 1024x768.
if [ -z "${CADCLEAN_E2E_OWN_DISPLAY:-}" ]; then
  exec env -u DISPLAY CADCLEAN_E2E_OWN_DISPLAY=1 CADCLEAN_XVFB_FIRST="${CADCLEAN_E2E_FIRST_DISPLAY:-81}" \
    "$repo/tools/wine/with-display.sh" "$repo/tests/e2e/run-e2e.sh" --program "$program" --idle "$idle" --driver "$driver" \
    --work "$work" "$@"
fi

mkdir -p "$work"
exec 8>"$work/run.lock"
flock 8

prefix=$(realpath -m "${CADCLEAN_E2E_PREFIX:-$work/prefix}")
"$repo/tools/wine/safe-prefix.sh" "$prefix"
source "$repo/tools/wine/wine-env.sh" "$prefix"

screen_server=
cleanup() {
  [ -z "$screen_server" ] || kill "$screen_server" 2>/dev/null || true
  "$WINESERVER" -k 2>/dev/null || true
  rm -f "$prefix/dosdevices/d:" "$prefix/dosdevices/e:" "$prefix/dosdevices/q:"
}
trap cleanup EXIT

# A program left over from an interrupted run must not see the new drives.
"$WINESERVER" -k 2>/dev/null || true

# Every window of the prefix opens in one virtual desktop of a fixed size,
# so the window's place on the screen is known.
"$repo/tools/wine/virtual-desktop.sh" "$prefix" 1024x768

for letter in d e; do
  folder="$work/drive-$letter"
  if [ -d "$folder" ]; then chmod -R u+w "$folder"; rm -rf "$folder"; fi
  mkdir -p "$folder"
  # The driver empties only a drive that carries this mark.
  echo "end-to-end fixture drive" >"$folder/cadclean-e2e.drive"
done
rm -rf "$work/drive-q"
mkdir -p "$work/drive-q/artifacts"
cp "$program" "$work/drive-q/cadclean.exe"
cp "$idle" "$work/drive-q/acad.exe"
cp "$idle" "$work/drive-q/dwgrun.exe"
cp "$driver" "$work/drive-q/cadclean_e2e.exe"

"$repo/tools/wine/map-drives.sh" "$prefix" d:="$work/drive-d" e:="$work/drive-e" q:="$work/drive-q"

# The driver asks for pictures of the X display itself (what a person sees)
# beside its copies of the screen through GDI.
"$repo/tools/wine/x-screenshots.sh" "$work/drive-q/artifacts" &
screen_server=$!

set +e
(cd "$prefix/drive_c" && timeout $((900 * CADCLEAN_WINE_SLOWDOWN)) "$WINE" 'q:\cadclean_e2e.exe' \
  '--gtest_output=xml:q:\artifacts\e2e.xml' "$@")
code=$?
set -e

kill "$screen_server" 2>/dev/null || true
screen_server=
# GDI copies (NAME.bmp) and X display pictures (NAME-x11.xwd) alike.
for shot in "$work/drive-q/artifacts/"*.bmp "$work/drive-q/artifacts/"*.xwd; do
  [ -e "$shot" ] || continue
  if command -v convert >/dev/null; then
    png="${shot%.*}.png"
    convert "$shot" "$png" && rm -f "$shot" && shot=$png
  fi
  echo "screenshot: $shot"
done
echo "junit: $work/drive-q/artifacts/e2e.xml"
exit $code
