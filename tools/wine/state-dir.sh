#!/usr/bin/env bash
# A private folder for a runner's state (its Wine prefix, the programs it
# maps as q:), kept between runs. Prints the folder's path.
#
#   state-dir.sh NAME           ${XDG_CACHE_HOME:-$HOME/.cache}/NAME
#   state-dir.sh --path PATH    PATH itself
#   state-dir.sh --check ...    the path, when the folder is there and ours;
#                               fails otherwise, making nothing
#
# The folder is made with mode 700 and a mark file, by mkdir, which follows
# no link that may have been planted in its place. A folder that is a link,
# is not the user's own, or lacks the mark is refused, never used or
# cleared: a runner removes and rewrites things inside its state folder.
set -euo pipefail
mark=.cadclean-state

check_only=no
if [ "${1:-}" = --check ]; then check_only=yes; shift; fi
case "${1:-}" in
  --path) [ -n "${2:-}" ] || { echo "state-dir: --path needs a path" >&2; exit 2; }; dir=$2 ;;
  ''|-*) echo "usage: state-dir.sh [--check] NAME | [--check] --path PATH" >&2; exit 2 ;;
  *)
    cache=${XDG_CACHE_HOME:-}
    if [ -z "$cache" ]; then
      [ -n "${HOME:-}" ] && [ -d "$HOME" ] ||
        { echo "state-dir: neither XDG_CACHE_HOME nor a home folder is set" >&2; exit 2; }
      cache=$HOME/.cache
    fi
    dir=$cache/$1 ;;
esac
case "$dir" in /*) ;; *) dir=$PWD/$dir ;; esac

ours() {
  [ ! -L "$dir" ] && [ -d "$dir" ] && [ "$(stat -c %u "$dir")" = "$(id -u)" ] &&
    [ ! -L "$dir/$mark" ] && [ -f "$dir/$mark" ]
}

if [ ! -e "$dir" ] && [ ! -L "$dir" ]; then
  [ $check_only = no ] || { echo "state-dir: there is no state folder $dir" >&2; exit 1; }
  mkdir -p -- "$(dirname -- "$dir")"
  # Fails when something took the place meanwhile: then the check below speaks.
  if mkdir -m 700 -- "$dir" 2>/dev/null; then
    echo "A state folder of this project's runners (tools/clean-folder.sh, bench/run-bench.sh): its Wine prefix and copies." \
      >"$dir/$mark"
  fi
fi
if ! ours; then
  echo "state-dir: $dir was not made by this project's runners (a link, another user's, or" >&2
  echo "state-dir: without its mark file $mark); it is left as it is. Remove it yourself or" >&2
  echo "state-dir: choose another place (XDG_CACHE_HOME)." >&2
  exit 2
fi
printf '%s\n' "$dir"
