#!/usr/bin/env bash
# The 32-bit Wine's install step and the kernel's binfmt_misc entries, as
# root, in three cases:
#   - the build folder runs no program (a noexec mount, here only inside
#     this test's own mount namespace): the step fails and registers nothing;
#   - an entry of another's that claims i386 programs and cannot run them
#     (named qemu-i386, as one the step once replaced): the step leaves it
#     as it was and makes i386 programs run with an entry of its own;
#   - an emulator that cannot run them (false, bound over it in a mount
#     namespace): the step fails and leaves no entry of its own behind.
#
#   binfmt-entry-test.sh STATE         the test
#   binfmt-entry-test.sh --cleanup STATE
#                                      puts back what a killed run left
#
# The planted entry claims the probe program alone (its magic is the whole
# probe), so no other i386 program on the machine is touched by it even for
# a moment. The test puts the step's own entry back as it found it, and
# STATE records how: --cleanup (a CTest cleanup fixture) and the next run
# finish a run that was killed before it could. Needs root; skipped (code 77)
# elsewhere. binfmt_misc is mounted, when it is not, only inside this test's
# mount namespace.
set -euo pipefail
usage() {
  echo "usage: binfmt-entry-test.sh [--cleanup] STATE" >&2
  exit 2
}
case "${1:-}" in
  -h|--help) awk 'NR > 1 { if (!/^#/) exit; sub(/^# ?/, ""); print }' "$0"; exit 0 ;;
  --cleanup) [ $# -eq 2 ] || usage; cleanup_only=yes state=$2 ;;
  ''|-*) usage ;;
  *) [ $# -eq 1 ] || usage; cleanup_only=no state=$1 ;;
esac
repo=$(cd "$(dirname "$0")/../.." && pwd)
binfmt=/proc/sys/fs/binfmt_misc
own=$binfmt/cadclean-i386
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: needs root"
  exit 77
fi
if [ ! -e "$binfmt/register" ]; then
  command -v unshare >/dev/null || { echo "skipped: binfmt_misc is not mounted and unshare is missing"; exit 77; }
  exec unshare --mount --propagation private bash -c '
    mount -t binfmt_misc binfmt_misc "$1" || { echo "skipped: cannot mount binfmt_misc"; exit 77; }
    shift; exec "$@"' - "$binfmt" "$0" "$@"
fi

entries() {  # every entry but the step's own, with its settings
  local entry
  for entry in "$binfmt"/*; do
    case "${entry##*/}" in register|status|cadclean-i386) ;; *) echo "== ${entry##*/}"; cat "$entry" ;; esac
  done
}
snapshot() {  # every entry, the step's own too
  entries
  if [ -f "$own" ]; then echo "== ${own##*/}"; cat "$own"; fi
}
# The planted entries: the whole probe program as magic, false as handler.
probe_file=$(mktemp "${TMPDIR:-/tmp}/cadclean-probe.XXXXXX")
trap 'rm -f "$probe_file"' EXIT
bash "$repo/tools/wine/i386-probe.sh" --write "$probe_file"
probe_magic=$(od -An -v -tx1 "$probe_file" | tr -d ' \n')
planted() {
  local entry
  for entry in "$binfmt"/*; do
    grep -qx "interpreter /bin/false" "$entry" 2>/dev/null &&
      grep -qx "magic $probe_magic" "$entry" && echo "$entry"
  done
  return 0
}
# Puts back what the test changed, as STATE records it: no planted entry,
# and the step's own entry absent, or registered as it was.
restore() {
  local entry
  for entry in $(planted); do echo -1 >"$entry"; done
  [ -f "$state" ] || return 0
  if [ "$(cat "$state")" = absent ]; then
    [ ! -f "$own" ] || echo -1 >"$own"
  elif [ ! -f "$own" ]; then
    cat "$state" >"$binfmt/register"
  fi
  rm -f "$state"
}
# The step's own entry as the line that registers it again.
own_entry() {
  awk -v name="${own##*/}" '
    $1 == "interpreter" { interpreter = $2 } $1 == "flags:" { flags = $2 } $1 == "offset" { offset = $2 }
    $1 == "magic" { magic = $2 } $1 == "mask" { mask = $2 }
    END {
      gsub(/../, "\\x&", magic); gsub(/../, "\\x&", mask)
      printf ":%s:M:%s:%s:%s:%s:%s", name, offset, magic, mask, interpreter, flags
    }' "$own"
}
restore
[ $cleanup_only = no ] || exit 0

initial=$(snapshot)
if [ -f "$own" ]; then own_entry >"$state"; else echo absent >"$state"; fi
trap 'rm -f "$probe_file"; restore' EXIT
trap 'exit 130' INT TERM

failures=0
check() { if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi; }
run_step() {  # [COMMAND...]: the step, run after COMMAND in a mount namespace of its own
  local code=0
  output=$(unshare --mount --propagation private bash -c '"${@:2}" && exec bash "$1"' - \
    "$repo/tools/wine/install-wine32.sh" "${@:-true}" 2>&1) || code=$?
  echo "$output"
  return $code
}

echo "--- the build folder runs no program"
before=$(snapshot)
code=0
run_step mount -t tmpfs -o noexec tmpfs "$repo/build" || code=$?
check "the step fails (exit code $code)" [ "$code" -ne 0 ]
check "the step says why" grep -qF "no program runs from the build folder" <<<"$output"
check "no entry is changed" [ "$(snapshot)" = "$before" ]

echo "--- an entry of another's that fails i386 programs"
name=qemu-i386
[ ! -e "$binfmt/$name" ] || name=cadclean-test-i386
magic=$(sed 's/../\\x&/g' <<<"$probe_magic")
printf ':%s:M::%s::/bin/false:' "$name" "$magic" >"$binfmt/register"
check "the planted entry fails the probe" bash -c '! bash "$1/tools/wine/i386-probe.sh"' - "$repo"
planted_before=$(cat "$binfmt/$name")
others_before=$(entries)
code=0
run_step || code=$?
check "the step succeeds (exit code $code)" [ "$code" -eq 0 ]
check "the planted entry is as it was" [ "$(cat "$binfmt/$name")" = "$planted_before" ]
check "every other entry not its own is as it was" [ "$(entries)" = "$others_before" ]
check "i386 programs run" bash "$repo/tools/wine/i386-probe.sh"
check "the step said how to undo its entry" grep -qF "echo -1 | sudo tee $own" <<<"$output"

echo "--- an emulator that cannot run i386 programs"
emulator=/usr/bin/qemu-i386
if [ -f "$emulator" ]; then
  echo -1 >"$own"
  code=0
  run_step mount --bind /bin/false "$emulator" || code=$?
  check "the step fails (exit code $code)" [ "$code" -ne 0 ]
  check "the step leaves no entry of its own" [ ! -e "$own" ]
  check "the step says it removed it" grep -qF "removed $own again" <<<"$output"
  check "every other entry is as it was" [ "$(entries)" = "$others_before" ]
else
  echo "not checked: no $emulator"
fi

restore
check "the machine's entries are as they were before the test" [ "$(snapshot)" = "$initial" ]
[ "$failures" -eq 0 ]
