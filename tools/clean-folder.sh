#!/usr/bin/env bash
# Cleans folders, such as Windows disks mounted read-write, from Linux:
# builds the native program (build/clean/cadclean) when it is missing or
# older than its sources, then runs it on the folders.
#
#   tools/clean-folder.sh [--list] [--yes] [-x] [--json] [--log FILE] FOLDER...
#   tools/clean-folder.sh [--list] [--yes] [-x] [--json] [--log FILE] --all-windows-disks
#   tools/clean-folder.sh --names | --help
#
# The build needs CMake, make and g++; what is missing is installed first
# (tools/install-deps.sh --clean-folder, through apt-get as root or sudo).
# The program's --help says what it does, its options and exit codes.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build/clean
program=$build/cadclean

stopped() { echo; echo "clean-folder: stopped; nothing was changed" >&2; exit 130; }
trap stopped INT TERM HUP

usage_error() {
  echo "clean-folder: $1" >&2
  echo "usage: tools/clean-folder.sh [--list] [--yes] [-x] [--json] [--log FILE] FOLDER... (--help says more)" >&2
  exit 2
}

# What a wrong command line is, found before anything is installed or built;
# the program checks all of it again.
help=no folders=() options_ended=no log_file_next=no finds_folders=no
for argument in "$@"; do
  if [ $log_file_next = yes ]; then log_file_next=no; continue; fi
  if [ $options_ended = no ]; then
    case "$argument" in
      --) options_ended=yes; continue ;;
      --list|--yes|-x|--one-file-system|--json|--log=?*) continue ;;
      --log) log_file_next=yes; continue ;;
      --version|--names|--all-windows-disks) finds_folders=yes; continue ;;
      -h|--help) help=yes; continue ;;
      -?*) usage_error "unknown option $argument" ;;
    esac
  fi
  folders+=("$argument")
done
if [ $help = no ]; then
  [ $log_file_next = no ] || usage_error "--log takes a file name"
  [ ${#folders[@]} -ge 1 ] || [ $finds_folders = yes ] || usage_error "no folder given"
  for folder in "${folders[@]+"${folders[@]}"}"; do
    [ -e "$folder" ] || usage_error "$folder does not exist"
    [ -d "$folder" ] || usage_error "$folder is not a folder"
  done
fi

if [ $help = yes ] && [ ! -x "$program" ]; then
  sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'
  echo
  echo "The program's own help is printed here once it is built."
  exit 0
fi

if ! command -v cmake >/dev/null || ! command -v make >/dev/null || ! command -v g++ >/dev/null; then
  echo "clean-folder: installing what the build needs (CMake, make, g++) ..." >&2
  bash "$repo/tools/install-deps.sh" --clean-folder ||
    { echo "clean-folder: could not install what the build needs" >&2; exit 2; }
fi
mkdir -p "$build"
log=$build/build.log
if ! (cd "$repo" && cmake --preset linux -B "$build" -D CADCLEAN_LINUX_TESTS=OFF &&
      cmake --build "$build" --target cadclean_linux) >"$log" 2>&1; then
  echo "clean-folder: the build failed; what it said is in $log" >&2
  exit 2
fi

trap - INT TERM HUP
exec "$program" "$@"
