#!/usr/bin/env bash
# Runs one GoogleTest program under Wine, with a display, in the safe prefix,
# and leaves its JUnit XML report at REPORT.
#
#   run-wine-test.sh [--display-file FILE] REPORT.xml PROGRAM.exe [ARGS...]
#
# With --display-file the program runs on the display that file records
# (tools/wine/with-display.sh --start), shared with the other test programs.
# GoogleTest folds the "\\?\unix\" form of a path outside every drive, so
# the report is written on the prefix's c: drive and moved out afterwards.
set -euo pipefail
wine_tools=$(cd "$(dirname "$0")/../../tools/wine" && pwd)
display=()
if [ "${1:-}" = --display-file ]; then
  display=(--from "$2")
  shift 2
fi
report=$1
shift
prefix=$(realpath -m "${CADCLEAN_WINE_PREFIX:-/tmp/cadclean-wine/prefix}")
name="cadclean-report-$$-$(basename "$report")"

set +e
"$wine_tools/with-display.sh" "${display[@]}" "$wine_tools/run-in-prefix.sh" --prefix "$prefix" \
  "$@" "--gtest_output=xml:C:\\$name"
code=$?
set -e
if [ -f "$prefix/drive_c/$name" ]; then
  mv "$prefix/drive_c/$name" "$report"
fi
exit $code
