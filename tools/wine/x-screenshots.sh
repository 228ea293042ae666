#!/usr/bin/env bash
# Takes pictures of the X display for a Windows program that asks for them:
# what a person sees on the screen, which a copy of the screen made through
# GDI inside Wine need not be (a window Wine has painted but not yet put on
# the X display shows painted in the one and not in the other).
#
#   x-screenshots.sh DIR      serves DIR until it is ended (by its process id)
#
# The program asks by making the file DIR/NAME.want; the picture of the whole
# display of $DISPLAY then appears as DIR/NAME.xwd (X window dump), and the
# .want file goes once it is complete. Turning the dumps into PNG files is
# left to the caller: ImageMagick may be missing where this runs (the
# demo's sandbox shows no /etc).
set -euo pipefail
dir=$1
while :; do
  for want in "$dir"/*.want; do
    [ -e "$want" ] || continue
    shot=${want%.want}
    xwd -root -silent >"$shot.xwd.part" 2>/dev/null && mv -f "$shot.xwd.part" "$shot.xwd" ||
      rm -f "$shot.xwd.part"
    rm -f "$want"
  done
  sleep 0.05
done
