#!/usr/bin/env bash
# Installs what the builds and tests need on a Debian machine; does nothing
# when everything is there already. Needs root (or sudo) for apt-get.
set -euo pipefail

packages=(
  bubblewrap                                      # the sandbox of the demo's folder run
  cmake make g++ googletest                       # host build and unit tests
  g++-mingw-w64-i686 g++-mingw-w64-x86-64         # the two Windows builds
  wine64 xvfb imagemagick xdotool                 # running and watching them
  fonts-wqy-microhei fonts-wine locales           # Chinese glyphs, title-bar glyphs, code page 936
)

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

# Wine reads Unix file names through the locale: without zh_CN.UTF-8 the
# program's code page 936 names come out mangled.
if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
  as_root localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi

# The 32-bit program runs under the 32-bit Wine, whose loader is a 32-bit
# Linux program that this kernel cannot execute by itself: every such process
# goes through qemu-i386, registered with the kernel for i386 ELF files.
# Bookworm's own qemu (7.2) cannot map what Wine needs at fixed addresses and
# start-up times out, so qemu comes from the backports suite.
bash "$(dirname "$0")/wine/install-wine32.sh"
