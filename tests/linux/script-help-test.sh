#!/usr/bin/env bash
# Every script of the repository with a --help answers it with its header
# as plain text: exit code 0, no comment mark (#) at a line's start, none
# of the script's own code, nothing on standard error. The scripts are
# found by their --help case, so a new one is checked too.
#
#   script-help-test.sh
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
cd "$repo"
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

mapfile -t scripts < <(grep -rlE --include='*.sh' -- '-h\|--help\)' tools bench release tests | sort)
[ ${#scripts[@]} -gt 0 ] || fail "no script with a --help found"
for script in "${scripts[@]}"; do
  code=0
  out=$(timeout 60 bash "$script" --help </dev/null 2>"$errors") || code=$?
  [ "$code" -eq 0 ] || fail "$script --help: exit code $code: $(cat "$errors")"
  [ ! -s "$errors" ] || fail "$script --help wrote on standard error: $(cat "$errors")"
  [ -n "$out" ] || fail "$script --help printed nothing"
  ! grep -q '^#' <<<"$out" || fail "$script --help printed comment marks:"$'\n'"$(grep '^#' <<<"$out")"
  ! grep -qE '^(set -|case |usage\(\))' <<<"$out" || fail "$script --help printed its code:"$'\n'"$out"
done

[ $failures -eq 0 ] && echo "script help: ${#scripts[@]} scripts passed"
[ $failures -eq 0 ]
