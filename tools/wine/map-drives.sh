#!/usr/bin/env bash
# Maps folders made for the purpose as drives of a safe prefix, then makes
# sure the prefix sees exactly its own c: and those drives: the last look
# before the program, which deletes by name on every drive, may run.
#
#   map-drives.sh PREFIX LETTER=FOLDER...      e.g. d:=/tmp/fixture
set -euo pipefail
prefix=$(realpath -m "$1")
shift
expected="c:"
for mapping in "$@"; do
  letter=${mapping%%=*}
  letter=${letter,,}
  ln -sfn "$(realpath "${mapping#*=}")" "$prefix/dosdevices/$letter"
  expected="$expected $letter"
done
expected=$(tr ' ' '\n' <<<"$expected" | sort | tr '\n' ' ')
drives=$(cd "$prefix/dosdevices" && ls -1 | grep -E '^[a-z]:$' | sort | tr '\n' ' ')
if [ "$drives" != "$expected" ]; then
  echo "map-drives: the prefix sees unexpected drives: $drives(expected $expected)" >&2
  exit 1
fi
