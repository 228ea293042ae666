#!/usr/bin/env bash
# Installs what is missing on a Debian machine; does nothing when everything
# is there already. Needs root (or sudo) for apt-get.
#
#   install-deps.sh                  the builds and every test, the 32-bit
#                                    Wine and its emulator included
#   install-deps.sh --clean-folder   what tools/clean-folder.sh needs to build
#                                    the Linux program: CMake, make, g++
#   install-deps.sh --window         what tools/demo.sh --window needs: the
#                                    64-bit build and the 64-bit Wine
#   install-deps.sh --bench          what bench/linux-bench.sh needs besides
#                                    the Linux build: the tools it compares
#                                    with (bfs, fd) and GNU time
set -euo pipefail

usage() { echo "usage: install-deps.sh [--clean-folder | --window | --bench]" >&2; exit 2; }
kind=tests
case "${1:-}" in
  '') ;;
  --clean-folder) kind=clean-folder ;;
  --window) kind=window ;;
  --bench) kind=bench ;;
  -h|--help) awk 'NR > 1 { if (!/^#/) exit; sub(/^# ?/, ""); print }' "$0"; exit 0 ;;
  *) usage ;;
esac
[ $# -le 1 ] || usage
trap 'echo; echo "install-deps: stopped; what apt-get had installed stays installed, the rest is not" >&2; exit 130' INT TERM HUP

packages=(cmake make g++)                         # the Linux program, the host tests, the icon maker
if [ $kind = bench ]; then
  packages+=(python3 time bfs fd-find)            # the trees; peak memory; the walkers compared with
fi
lean_packages=()
if [ $kind != clean-folder ] && [ $kind != bench ]; then
  packages+=(
    g++-mingw-w64-x86-64                          # the 64-bit build
    wine64 xvfb imagemagick                       # running it and pictures of its screen
    fonts-wqy-microhei fonts-wine locales         # Chinese glyphs, title-bar glyphs, code page 936
  )
fi
if [ $kind = tests ]; then
  packages+=(
    googletest python3                            # test support; test scripts and packing the release zip
    clang-14 libclang-rt-14-dev                   # the AddressSanitizer build and the fuzz targets (libFuzzer)
    g++-mingw-w64-i686 xdotool                    # the 32-bit build; real X input by hand
    ntfs-3g attr                                  # the Linux clean's test on a real NTFS file system
    fuse3 libfuse3-dev pkg-config                 # the tests' own FUSE file system posing as a disk
    fusefat exfat-fuse dosfstools fdisk           # FAT through FUSE, FAT images, GPT images (sfdisk)
    samba smbclient                               # the Samba rule of the README against a real server
  )
  # The Debian package: dpkg-deb and dpkg-parsechangelog build it; lintian,
  # devscripts' hardening-check, man and bash-completion check it. Without
  # their recommendations: devscripts alone would bring some 90 packages
  # more that no test uses.
  lean_packages=(dpkg-dev lintian devscripts man-db bash-completion)
fi

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
lean_missing=()
for package in "${lean_packages[@]+"${lean_packages[@]}"}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || lean_missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ] || [ ${#lean_missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]} ${lean_missing[*]}"
  as_root apt-get update -q
fi
if [ ${#missing[@]} -gt 0 ]; then
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
fi
if [ ${#lean_missing[@]} -gt 0 ]; then
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${lean_missing[@]}"
fi

case $kind in clean-folder|bench) exit 0 ;; esac

# Wine reads Unix file names through the locale: without zh_CN.UTF-8 the
# program's code page 936 names come out mangled.
if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
  as_root localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi

# The 32-bit build's tests run the 32-bit Wine (tools/wine/install-wine32.sh
# says what that changes on the machine, and how to undo it).
if [ $kind = tests ]; then
  bash "$(dirname "$0")/wine/install-wine32.sh"
fi
