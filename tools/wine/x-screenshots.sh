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
# .want file goes once it is complete. The program reads the dump itself;
# turning dumps into PNG files is left to the caller.
#
# The picture is one read of the root window, which the X server answers
# with the screen as it is. xwd -root does not do that here: Wine gives the
# windows of each of its processes a colormap of their own, and with more
# than one colormap on the screen xwd puts the picture together window by
# window, reading a window that lies wholly inside another of the same
# colormap (a message box over its program's window) through the outer one.
# The X server blanks what covers a window in a read of that window, so the
# box came out black although the screen shows it painted. ImageMagick's
# import reads the root alone as long as one colormap is installed, which
# on Xvfb (room for one) is always.
set -euo pipefail
dir=$1
while :; do
  for want in "$dir"/*.want; do
    [ -e "$want" ] || continue
    shot=${want%.want}
    import -silent -window root "xwd:$shot.xwd.part" 2>/dev/null && mv -f "$shot.xwd.part" "$shot.xwd" ||
      rm -f "$shot.xwd.part"
    rm -f "$want"
  done
  sleep 0.05
done
