#!/usr/bin/env bash
# The descriptors a clean may hold (ulimit -n): below what it needs and with
# no way to raise it, the clean is refused at the start with the limit to
# set (exit 2, nothing changed), never a run where folder after folder fails
# with EMFILE or a folder comes out empty; with only the soft limit low, the
# program raises it and finds everything, one folder or 23 with the reading
# ahead on.
#
#   descriptors-test.sh PROGRAM
set -euo pipefail
program=$(realpath "${1:?program}")
root=$(mktemp -d "${TMPDIR:-/tmp}/cadclean-descriptors.XXXXXX")
trap 'rm -rf "$root"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

for folder in $(seq 1 23); do
  for branch in $(seq 1 6); do
    mkdir -p "$root/many/$folder/b$branch/c/d/e"
    : >"$root/many/$folder/b$branch/c/acad.lsp"
  done
done
folders=()
for folder in $(seq 1 23); do folders+=("$root/many/$folder"); done
expected=$((23 * 6))

# LIMITS (as ulimit takes them) | ARGUMENTS | exit code | what is said, or the count listed
while IFS='|' read -r limits arguments code said; do
  status=0
  # shellcheck disable=SC2086
  (ulimit $limits && exec "$program" --list $arguments) >"$root/out" 2>"$root/err" </dev/null || status=$?
  [ "$status" -eq "$code" ] || fail "ulimit $limits, ${arguments:0:60}: exit code $status, expected $code: $(tail -c 600 "$root/err")"
  if [ "$code" -eq 2 ]; then
    grep -qF -- "$said" "$root/err" || fail "ulimit $limits, ${arguments:0:60}: no '$said' in: $(cat "$root/err")"
    [ ! -s "$root/out" ] || fail "ulimit $limits, ${arguments:0:60}: something listed"
  else
    [ "$(wc -l <"$root/out")" -eq "$said" ] || fail "ulimit $limits, ${arguments:0:60}: $(wc -l <"$root/out") listed, expected $said"
    ! grep -q "Too many open files" "$root/err" || fail "ulimit $limits, ${arguments:0:60}: EMFILE: $(grep -m1 -B1 'Too many' "$root/err")"
  fi
done <<TABLE
-n 20|$root/many/1|2|ulimit -n 34
-n 23|-j 0 $root/many/1|2|ulimit -n 34
-n 100|${folders[*]}|2|23 folders need 430: run ulimit -n 430
-S -n 20|$root/many/1|1|6
-S -n 23|-j 0 $root/many/1|1|6
-S -n 64|${folders[*]}|1|$expected
-S -n 64|-j 0 ${folders[*]}|1|$expected
-n 440|-j 64 ${folders[*]}|1|$expected
TABLE

if [ $failures -gt 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "every descriptor limit as expected"
