#!/usr/bin/env bash
# One fuzz target for a fixed time, from the seed corpus in the repository
# and what earlier runs found in the build folder (the repository's corpus is
# only read).
#
#   run-fuzz.sh TARGET SEED-CORPUS WORK SECONDS
#
# Fails on a crash, a sanitizer report or a broken property; the input that
# did it is kept in WORK and named in the output.
set -euo pipefail
target=$(realpath "${1:?target}") seeds=$(realpath "${2:?seed corpus}") work=${3:?work folder} seconds=${4:?seconds}
mkdir -p "$work/corpus"
cd "$work"
# -use_value_profile widens what counts as new, for the parsers' compares.
"$target" -max_total_time="$seconds" -use_value_profile=1 -max_len=4096 -timeout=10 -rss_limit_mb=1024 \
  -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" "$seeds" 2>"$work/log" || {
  tail -n 60 "$work/log"
  echo "run-fuzz: $(basename "$target") failed; the input is in $work (crash-*, leak-*, timeout-*)" >&2
  exit 1
}
grep -E '^stat::number_of_executed_units|^#[0-9]+ +DONE' "$work/log" || true
echo "corpus: $(ls "$work/corpus" | wc -l) inputs"
