#!/usr/bin/env bash
# Installs what is missing on a Debian machine; does nothing when everything
# is there already. Needs root (or sudo) for apt-get.
#
#   install-deps.sh                  the builds and every test, the 32-bit
#                                    Wine and its emulator included
#   install-deps.sh --clean-folder   what tools/clean-folder.sh and the demo
#                                    need: the 64-bit build and the 64-bit Wine
#   install-deps.sh --reader         what clean-folder.sh --list needs: Python
set -euo pipefail

for_tests=yes
case "${1:-}" in
  '') ;;
  --clean-folder) for_tests=no ;;
  --reader) for_tests=no reader_only=yes ;;
  -h|--help) sed -n '2,8p' "$0"; exit 0 ;;
  *) echo "usage: install-deps.sh [--clean-folder | --reader]" >&2; exit 2 ;;
esac
[ $# -le 1 ] || { echo "usage: install-deps.sh [--clean-folder | --reader]" >&2; exit 2; }

packages=(
  bubblewrap                                      # the sandbox of a run on a person's folder
  cmake make g++ googletest                       # host build (and the icon maker), test support
  g++-mingw-w64-x86-64                            # the 64-bit build
  wine64 xvfb imagemagick                         # running it and pictures of its screen
  fonts-wqy-microhei fonts-wine locales           # Chinese glyphs, title-bar glyphs, code page 936
  python3                                         # reading the folder before and after a run; packing the release zip
)
if [ $for_tests = yes ]; then
  packages+=(g++-mingw-w64-i686 xdotool)          # the 32-bit build; real X input by hand
fi
[ -z "${reader_only:-}" ] || packages=(python3)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
fi

[ -z "${reader_only:-}" ] || exit 0

# Wine reads Unix file names through the locale: without zh_CN.UTF-8 the
# program's code page 936 names come out mangled.
if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
  as_root localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi

# The 32-bit build's tests run the 32-bit Wine (tools/wine/install-wine32.sh
# says what that changes on the machine, and how to undo it).
if [ $for_tests = yes ]; then
  bash "$(dirname "$0")/wine/install-wine32.sh"
fi
