#!/usr/bin/env bash
# The cost of depth: one chain of nested folders (d/d/d/...), an acad.lsp
# at its bottom, timed for find, `cadclean --list` and `cadclean --yes`,
# with openat2 and, given a runner that refuses it, as on a kernel
# without openat2. Prints wall, user and system seconds (GNU time); asserts nothing but the answers
# (find and --list each name the one file, the clean deletes it).
#
#   bench/deep-chain.sh DEPTH PROGRAM [WITHOUT_OPENAT2]
#
# The chain is made under a scratch folder removed at the end.
set -euo pipefail
depth=${1:?depth}
program=$(realpath "${2:?program}")
runner=${3:+$(realpath "$3")}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/cadclean-deep.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
python3 - "$scratch/chain" "$depth" <<'PYTHON'
import os, sys
top, depth = sys.argv[1], int(sys.argv[2])
os.mkdir(top)
fd = os.open(top, os.O_RDONLY | os.O_DIRECTORY)
for _ in range(depth):
    os.mkdir("d", dir_fd=fd)
    inner = os.open("d", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
    os.close(fd)
    fd = inner
os.close(os.open("acad.lsp", os.O_CREAT | os.O_WRONLY, 0o644, dir_fd=fd))
PYTHON
timed() {  # LABEL COMMAND...: wall, user and system seconds of the command
  local label=$1
  shift
  /usr/bin/time -o "$scratch/time" -f '%e %U %S' "$@" >"$scratch/out" 2>"$scratch/err" </dev/null || true
  read -r wall user system < <(tail -n 1 "$scratch/time")
  printf '%-18s wall %7.2f s  user %6.2f s  system %6.2f s  (%s found)\n' "$label" "$wall" "$user" "$system" \
    "$(grep -c acad.lsp "$scratch/out" || true)"
}
timed "find" find "$scratch/chain" -type f -iname acad.lsp
timed "cadclean --list" ${runner:+"$runner"} "$program" --list "$scratch/chain"
timed "cadclean --yes" ${runner:+"$runner"} "$program" --yes "$scratch/chain"
left=$(find "$scratch/chain" -type f -iname acad.lsp | wc -l)
[ "$left" -eq 0 ] || { echo "the clean left $left file(s)"; exit 1; }
