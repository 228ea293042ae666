#!/usr/bin/env bash
# Runs a command (Wine and the program it starts) in a bubblewrap sandbox in
# which nothing but the folders named with --writable can be changed, and
# nothing but them and what Wine needs can be seen at all.
#
#   sandbox.sh [--writable DIR]... [--readable PATH]... -- COMMAND [ARGS...]
#
# Inside the sandbox:
#   --writable DIR    writable, at the same path as outside (and all below it)
#   --readable PATH   read-only, at the same path
#   /usr (with /bin, /lib... as on the machine), the few files of /etc that
#   Wine and the loader read, the font cache: read-only
#   this folder (tools/wine): read-only
#   the X socket of $DISPLAY and the $XAUTHORITY file: read-only
#   /proc of the sandbox's own processes, a minimal /dev, and an empty /tmp
#   of its own that disappears with the sandbox (Wine puts its server's
#   socket there, so a Wine server running outside is never reached)
#   everything else: absent. The root is read-only.
# Any other path, a symbolic link's target included, leads nowhere or to a
# read-only place. The command runs as the same user; as root with no
# capability but CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH and CAP_FOWNER (a
# root run may still delete any file in a writable folder, but cannot undo
# the mounts), as any other user with none; in
# pid, UTS and cgroup namespaces of its own: every process it starts ends
# with it. No descriptor but 0, 1 and 2 is passed in.
#
# Never falls back to running without the sandbox: when bwrap is missing or
# fails, the command does not run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

writable=() readable=()
while [ $# -gt 0 ]; do
  case "$1" in
    --writable) writable+=("$(realpath -e "$2")"); shift 2 ;;
    --readable) readable+=("$(realpath -e "$2")"); shift 2 ;;
    --) shift; break ;;
    *) echo "sandbox: unknown argument $1" >&2; exit 2 ;;
  esac
done
if [ $# -eq 0 ]; then
  echo "usage: $0 [--writable DIR]... [--readable PATH]... -- COMMAND [ARGS...]" >&2
  exit 2
fi
# A writable / or /tmp would hide the sandbox's own /tmp.
for path in "${writable[@]+"${writable[@]}"}"; do
  case "$path" in
    /|/tmp) echo "sandbox: $path cannot be writable in the sandbox" >&2; exit 2 ;;
  esac
done
if ! command -v bwrap >/dev/null; then
  echo "sandbox: bubblewrap (bwrap) is not installed; run tools/install-deps.sh" >&2
  exit 1
fi

args=(
  --unshare-pid --unshare-uts --unshare-cgroup-try
  --die-with-parent --new-session
  --cap-drop ALL
  --ro-bind /usr /usr
)
# Root keeps its right to delete any file in a writable folder; any other
# user runs with its own rights alone (bubblewrap in a user namespace).
if [ "$(id -u)" -eq 0 ]; then
  args+=(--cap-add CAP_DAC_OVERRIDE --cap-add CAP_DAC_READ_SEARCH --cap-add CAP_FOWNER)
fi
# Top-level folders that are links into /usr on a merged-/usr system.
for top in /bin /sbin /lib /lib32 /lib64 /libx32; do
  if [ -L "$top" ]; then
    args+=(--symlink "$(readlink "$top")" "$top")
  elif [ -d "$top" ]; then
    args+=(--ro-bind "$top" "$top")
  fi
done
# What the loader, Wine (user name, time zone, fonts) and the shell read.
for path in /etc/ld.so.cache /etc/ld.so.conf /etc/ld.so.conf.d /etc/alternatives \
            /etc/passwd /etc/group /etc/nsswitch.conf /etc/localtime /etc/timezone \
            /etc/fonts /var/cache/fontconfig; do
  [ -e "$path" ] && args+=(--ro-bind "$path" "$path")
done
args+=(
  --symlink ../proc/self/mounts /etc/mtab
  --proc /proc
  --dev /dev
  --tmpfs /tmp
  --ro-bind "$here" "$here"
)
# The X server: its Unix socket (local displays :N) and the cookie file.
# A TCP display needs no file.
if [[ "${DISPLAY:-}" =~ ^(unix)?:([0-9]+)(\.[0-9]+)?$ ]]; then
  socket=/tmp/.X11-unix/X${BASH_REMATCH[2]}
  [ -S "$socket" ] && args+=(--ro-bind "$socket" "$socket")
fi
if [ -n "${XAUTHORITY:-}" ] && [ -f "$XAUTHORITY" ]; then
  args+=(--ro-bind "$XAUTHORITY" "$XAUTHORITY")
fi
for path in "${readable[@]+"${readable[@]}"}"; do args+=(--ro-bind "$path" "$path"); done
# Last, so that a writable folder is writable in full even below a
# read-only one.
for path in "${writable[@]+"${writable[@]}"}"; do args+=(--bind "$path" "$path"); done
args+=(--remount-ro /)
# The current folder when the sandbox has it, else /.
where=/
for path in "${readable[@]+"${readable[@]}"}" "${writable[@]+"${writable[@]}"}"; do
  case "$PWD/" in "$path"/*) where=$PWD ;; esac
done
args+=(--chdir "$where")

# An inherited descriptor of a folder outside would be a way out through
# /proc/self/fd: only standard input, output and error go in.
for fd in "/proc/$$/fd/"*; do
  fd=${fd##*/}
  if [ "$fd" -gt 2 ] && [ "$fd" -ne 255 ]; then exec {fd}>&-; fi
done
exec bwrap "${args[@]}" -- "$@"
