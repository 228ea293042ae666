#!/usr/bin/env bash
# Cleans folders, such as Windows disks mounted read-write, from Linux:
# builds the native program (build/clean/cadclean) when it is missing or
# older than its sources, then runs it on the folders. It runs only a program
# just built, or one no source of this checkout is newer than.
#
#   tools/clean-folder.sh [--list [--null]] [--yes] [-x] [-j N] [--json] [--log FILE] FOLDER...
#   tools/clean-folder.sh [--list [--null]] [--yes] [-x] [-j N] [--json] [--log FILE] --all-windows-disks
#   tools/clean-folder.sh --names | --help
#
# The build needs CMake 3.25 or newer, make and g++; what is missing is
# installed first (tools/install-deps.sh --clean-folder, through apt-get as
# root or sudo).
# The program's --help says what it does, its options and exit codes.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build/clean
program=$build/cadclean

stopped() { echo; echo "clean-folder: stopped; nothing was changed" >&2; exit 130; }
trap stopped INT TERM HUP

usage_error() {
  echo "clean-folder: $1" >&2
  echo "usage: tools/clean-folder.sh [--list] [--yes] [-x] [-j N] [--json] [--log FILE] FOLDER... (--help says more)" >&2
  exit 2
}

# What a wrong command line is, found before anything is installed or built;
# the program checks all of it again.
help=no folders=() options_ended=no log_file_next=no threads_next=no finds_folders=no
for argument in "$@"; do
  if [ $log_file_next = yes ]; then log_file_next=no; continue; fi
  if [ $threads_next = yes ]; then threads_next=no; continue; fi
  if [ $options_ended = no ]; then
    case "$argument" in
      --) options_ended=yes; continue ;;
      --list|--yes|-0|--null|-x|--one-file-system|--json|--log=?*|-j?*|--threads=*) continue ;;
      --log) log_file_next=yes; continue ;;
      -j|--threads) threads_next=yes; continue ;;
      --version|--names|--all-windows-disks) finds_folders=yes; continue ;;
      -h|--help) help=yes; continue ;;
      -?*) usage_error "unknown option $argument" ;;
    esac
  fi
  folders+=("$argument")
done
if [ $help = no ]; then
  [ $log_file_next = no ] || usage_error "--log takes a file name"
  [ $threads_next = no ] || usage_error "-j (--threads) takes a number of threads"
  [ ${#folders[@]} -ge 1 ] || [ $finds_folders = yes ] || usage_error "no folder given"
  for folder in "${folders[@]+"${folders[@]}"}"; do
    [ -e "$folder" ] || usage_error "$folder does not exist"
    [ -d "$folder" ] || usage_error "$folder is not a folder"
  done
fi

setup_failed() { echo "clean-folder: $1" >&2; exit 2; }

# What the program is built from; it is up to date when none of it is newer.
sources=("$repo/CMakeLists.txt" "$repo/CMakePresets.json" "$repo/cmake" "$repo/scan" "$repo/platform" "$repo/ui"
         "$repo/release/linux")
up_to_date() {
  [ -x "$program" ] || return 1
  local newer
  newer=$(find "${sources[@]}" -newer "$program" -print -quit 2>/dev/null) || return 1
  [ -z "$newer" ]
}

# --help never builds: this script's own part at once, then the program's
# when a program up to date with the sources is there to give it.
if [ $help = yes ]; then
  awk 'NR > 1 { if (!/^#/) exit; sub(/^# ?/, ""); print }' "$0"
  echo
  if up_to_date; then
    trap - INT TERM HUP
    exec "$program" --help
  fi
  echo "The program's own options and exit codes are printed here once it is built from these sources: a first run with a FOLDER builds it (--list changes nothing)."
  exit 0
fi

log=$build/build.log
if ! { mkdir -p "$build" 2>/dev/null && [ -w "$build" ] && { [ ! -e "$log" ] || [ -w "$log" ]; }; }; then
  # A build folder this user cannot write: the program there runs only when
  # it is up to date.
  if ! up_to_date; then
    user=$(id -un 2>/dev/null || id -u)
    nearest=$build
    while [ ! -e "$nearest" ]; do nearest=$(dirname "$nearest"); done
    owner=$(stat -c %U "$nearest" 2>/dev/null || echo "another user")
    state="older than its sources"
    [ -x "$program" ] || state="not built yet"
    builder=$owner
    [ "$owner" = root ] || builder="$owner (or root)"
    setup_failed "cannot build: $build is not writable for $user ($nearest belongs to $owner), and the program there is $state.
Run this once as $builder to build it, or give the build folder to this user (sudo chown -R $user $build), then run again."
  fi
else
  if ! command -v cmake >/dev/null || ! command -v make >/dev/null || ! command -v g++ >/dev/null; then
    echo "clean-folder: installing what the build needs (CMake, make, g++) ..." >&2
    bash "$repo/tools/install-deps.sh" --clean-folder ||
      setup_failed "could not install what the build needs (CMake, make, g++); install them, then run again"
  fi
  # Installed, yet not on this PATH: say which, rather than a build that fails.
  for tool in cmake make g++; do
    command -v $tool >/dev/null ||
      setup_failed "$tool is not on this PATH ($PATH): the build needs it (on Debian or Ubuntu: sudo apt-get install $tool), then run again"
  done
  # CMakePresets.json's cmakeMinimumRequired.
  needed_cmake=3.25
  cmake_version=$(cmake --version 2>/dev/null | sed -n 's/^cmake version \([0-9][0-9.]*\).*/\1/p')
  if [ -z "$cmake_version" ] ||
     [ "$(printf '%s\n' "$needed_cmake" "$cmake_version" | sort -V | head -n 1)" != "$needed_cmake" ]; then
    setup_failed "CMake ${cmake_version:-of an unknown version} is older than $needed_cmake, which the build needs (Ubuntu 22.04 has 3.22).
Install a newer one (pip install cmake, or Kitware's apt repository: apt.kitware.com), then run again;
or use the release's cadclean-*-linux-x86_64.tar.gz, which needs nothing installed."
  fi

  if ! (cd "$repo" && cmake --preset linux -B "$build" -D CADCLEAN_LINUX_TESTS=OFF &&
        cmake --build "$build" --target cadclean_linux --parallel "$(nproc 2>/dev/null || echo 2)") >"$log" 2>&1; then
    echo "clean-folder: the build failed; the end of what it said (all of it is in $log):" >&2
    tail -n 15 "$log" | sed 's/^/  /' >&2
    exit 2
  fi
fi

trap - INT TERM HUP
exec "$program" "$@"
