#!/usr/bin/env bash
# The scan benchmark: what the program adds to the system's own cost of a
# scan. For each tree size it times, alternating, a full scan of the real
# 64-bit program (from the click on scan to the summary and the whole log
# written, watched from outside) and scan_baseline (the same system calls
# and nothing else), and
# prints medians, their ratio, the cost per directory and per file, and the
# program's peak working set. No pass or fail: figures only.
#
#   bench/run-bench.sh [--runs N] [--size DIRS:FILES[:KIND]]... [--memory DIRS:FILES]
#                      [--log-box LINES[:PER_WRITE]] [--program EXE] [--before EXE]
#                      [--wine-theme]
#
# --program times another build of the program (an older one, say) in
# place of the one the script builds. --before EXE times a second build in
# the same runs, each run timing the baseline, the program and then EXE,
# and prints its row under the program's, against the same baseline: a
# before and after from one run.
#
# The prefix runs without Wine's visual theme unless --wine-theme is given:
# Wine's own theme costs several milliseconds on every redraw of a scroll
# bar (the log's grows with every write), a cost of Wine's and not of the
# program's, which would hide what the program itself adds.
# KIND is one of
#   (none)         ten acad.lsp files in the tree
#   infected       an acaddoc.lsp in every directory (what a machine looks
#                  like where the infection copied itself into every folder
#                  a drawing was opened from); the baseline deletes what it
#                  finds too
#   long           as none, in folders with long names (drawing000001 ...)
#   infected-long  as infected, in folders with long names: every result
#                  line of the log, some 80 characters, wraps in the log box
# Defaults: 3 runs each of 2000:20000, 20000:200000 and
# 2000:20000:infected, unless --memory or --log-box alone is given.
# --memory makes one program run on a further tree, for its peak working
# set alone. --log-box LINES writes LINES result lines into the program's
# log box, short ones and then wrapping ones, one (or PER_WRITE) to a
# write, and prints what a write costs and the process's memory as the log
# grows (bench/log_box_probe.cpp).
# Trees are made once under $CADCLEAN_BENCH_DIR (default
# ${XDG_CACHE_HOME:-~/.cache}/cadclean-bench, a folder the benchmark makes
# for itself) and kept for later runs.
#
# Exit codes: 0 figures printed, 1 a run failed or another benchmark holds
# the folder, 2 wrong use.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)

runs=3
sizes=()
memory_size=
log_box_lines=
program=
before=
wine_theme=0
usage_error() { echo "bench: $1 (bench/run-bench.sh --help)" >&2; exit 2; }
needs_value() { [ $# -ge 2 ] || usage_error "$1 needs a value"; }
while [ $# -gt 0 ]; do
  case "$1" in
    --runs)
      needs_value "$@"
      [[ $2 =~ ^[1-9][0-9]*$ ]] || usage_error "--runs takes a whole number from 1, not '$2'"
      runs=$2; shift 2 ;;
    --size)
      needs_value "$@"
      [[ $2 =~ ^[1-9][0-9]*:[0-9]+(:(infected|long|infected-long))?$ ]] ||
        usage_error "--size takes DIRS:FILES or DIRS:FILES:KIND, KIND one of infected, long, infected-long; not '$2'"
      sizes+=("$2"); shift 2 ;;
    --memory)
      needs_value "$@"
      [[ $2 =~ ^[1-9][0-9]*:[0-9]+$ ]] || usage_error "--memory takes DIRS:FILES, not '$2'"
      memory_size=$2; shift 2 ;;
    --log-box)
      needs_value "$@"
      [[ $2 =~ ^[1-9][0-9]*(:[1-9][0-9]*)?$ ]] ||
        usage_error "--log-box takes LINES or LINES:LINES_PER_WRITE, whole numbers from 1, not '$2'"
      log_box_lines=$2; shift 2 ;;
    --program)
      needs_value "$@"
      [ -f "$2" ] || usage_error "--program: no such file '$2'"
      program=$(realpath "$2"); shift 2 ;;
    --before)
      needs_value "$@"
      [ -f "$2" ] || usage_error "--before: no such file '$2'"
      before=$(realpath "$2"); shift 2 ;;
    --wine-theme) wine_theme=1; shift ;;
    -h|--help) awk 'NR > 1 { if (!/^#/) exit; sub(/^# ?/, ""); print }' "$0"; exit 0 ;;
    *) usage_error "unknown argument '$1'" ;;
  esac
done
[ ${#sizes[@]} -gt 0 ] || [ -n "$memory_size" ] || [ -n "$log_box_lines" ] ||
  sizes=(2000:20000 20000:200000 2000:20000:infected)

if [ -z "${CADCLEAN_BENCH_OWN_DISPLAY:-}" ]; then
  bash "$repo/tools/install-deps.sh"
  command -v python3 >/dev/null || { apt-get install -y -q python3 >/dev/null; }
  (cd "$repo" && cmake --preset win64 >/dev/null &&
    cmake --build --preset win64 --target cadclean scan_baseline bench_driver log_box_probe >/dev/null)
  again=(--runs "$runs")
  for size in "${sizes[@]+"${sizes[@]}"}"; do again+=(--size "$size"); done
  [ -z "$memory_size" ] || again+=(--memory "$memory_size")
  [ -z "$log_box_lines" ] || again+=(--log-box "$log_box_lines")
  [ -z "$program" ] || again+=(--program "$program")
  [ -z "$before" ] || again+=(--before "$before")
  [ "$wine_theme" = 0 ] || again+=(--wine-theme)
  exec env -u DISPLAY CADCLEAN_BENCH_OWN_DISPLAY=1 "$repo/tools/wine/with-display.sh" "$0" "${again[@]}"
fi

# A folder of the benchmark's own, never one planted for it: it removes and
# rewrites what it keeps there.
if [ -n "${CADCLEAN_BENCH_DIR:-}" ]; then
  work=$(bash "$repo/tools/wine/state-dir.sh" --path "$CADCLEAN_BENCH_DIR")
else
  work=$(bash "$repo/tools/wine/state-dir.sh" cadclean-bench)
fi
prefix=$work/prefix
mkdir -p "$work"
exec 8>"$work/bench.lock"
flock -n 8 || { echo "bench: another benchmark runs in $work" >&2; exit 1; }

"$repo/tools/wine/safe-prefix.sh" "$prefix"
source "$repo/tools/wine/wine-env.sh" "$prefix"
cleanup() {
  "$WINESERVER" -k 2>/dev/null || true
  rm -f "$prefix/dosdevices/d:" "$prefix/dosdevices/q:"
}
trap cleanup EXIT
"$WINESERVER" -k 2>/dev/null || true
"$repo/tools/wine/virtual-desktop.sh" "$prefix" 1024x768
(cd "$prefix/drive_c" &&
  "$WINE" reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager' /v ThemeActive /d "$wine_theme" /f \
    >/dev/null 2>&1)
"$WINESERVER" -w

drive_q=$work/q
rm -rf "$drive_q"
mkdir -p "$drive_q"
build=$repo/build/win64
# The driver starts q:\cadclean.exe; each timed build is copied there
# before its run.
cp "${program:-$build/ui/window/cadclean.exe}" "$drive_q/program.exe"
[ -z "$before" ] || cp "$before" "$drive_q/before.exe"
cp "$build/bench/scan_baseline.exe" "$build/bench/bench_driver.exe" "$build/bench/log_box_probe.exe" "$drive_q/"

infection_options() {  # KIND -> make_tree.py's options for it
  case "$1" in
    infected) echo --infect-all ;;
    infected-long) echo --infect-all --long-names ;;
    long) echo --infect 10 --long-names ;;
    *) echo --infect 10 ;;
  esac
}

tree_for() {  # DIRS FILES KIND -> path of a tree of that kind, made once
  local tree=$work/tree-$1-$2${3:+-$3}
  if [ ! -f "$tree.done" ]; then
    rm -rf "$tree"
    echo "making a tree of $1 directories and $2 files${3:+ ($3)} ..." >&2
    python3 "$repo/bench/make_tree.py" "$tree" "$1" "$2" $(infection_options "$3")
    touch "$tree.done"
  fi
  echo "$tree"
}

use_tree() {  # TREE DIRS FILES KIND: as drive d:, its infection files back in place
  python3 "$repo/bench/make_tree.py" "$1" "$2" "$3" $(infection_options "$4") --infect-only
  "$repo/tools/wine/map-drives.sh" "$prefix" d:="$1" q:="$drive_q"
}

run_windows() { (cd "$prefix/drive_c" && "$WINE" "$@" 2>/dev/null | stdbuf -oL tr -d '\r'); }

field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Time per entry of the plain trees and per infection of the infected
# ones, for how each grows with the size of the tree among trees of one
# kind.
declare -A per_entry per_infection sizes_of_kind
results=()

time_build() {  # BUILD TREE DIRS FILES KIND: one timed scan by program.exe or before.exe
  cp "$drive_q/$1.exe" "$drive_q/cadclean.exe"
  use_tree "$2" "$3" "$4" "$5"
  out=$(run_windows 'q:\bench_driver.exe')
  [ -n "$(field program_ms <<<"$out")" ] || { echo "bench: the $1 run failed: $out" >&2; exit 1; }
  "$WINESERVER" -k 2>/dev/null || true
  echo "$(field program_ms <<<"$out") $(field peak_working_set_kb <<<"$out")"
}

row() {  # LABEL BASELINE_MS PROGRAM_MS PEAK_KB
  awk -v s="$1" -v b="$2" -v p="$3" -v d="$seen_dirs" -v f="$seen_files" -v k="$4" 'BEGIN {
    printf "%-32s %9d %9d %11.0f %11.0f %6.3f %9.3f %9.1f %9.1f %8.1f\n",
      s, d, f, b, p, p / b, p / d, 1000 * p / f, 1000 * p / (d + f), k / 1024 }'
}

for size in "${sizes[@]+"${sizes[@]}"}"; do
  IFS=: read -r dirs files kind <<<"$size"
  tree=$(tree_for "$dirs" "$files" "$kind")
  baseline_times=() program_times=() peaks=() before_times=() before_peaks=() walked=
  for ((run = 1; run <= runs; run++)); do
    use_tree "$tree" "$dirs" "$files" "$kind"
    out=$(run_windows 'q:\scan_baseline.exe')
    baseline_times+=("$(field walk_ms <<<"$out")")
    walked=$out
    read -r ms kb < <(time_build program "$tree" "$dirs" "$files" "$kind")
    program_times+=("$ms") peaks+=("$kb")
    line="  $size run $run: baseline ${baseline_times[-1]} ms, program $ms ms, peak $kb KB"
    if [ -n "$before" ]; then
      read -r ms kb < <(time_build before "$tree" "$dirs" "$files" "$kind")
      before_times+=("$ms") before_peaks+=("$kb")
      line+="; before $ms ms, peak $kb KB"
    fi
    echo "$line" >&2
  done
  seen_dirs=$(field directories <<<"$walked")
  seen_files=$(field files <<<"$walked")
  seen_infections=$(field deleted <<<"$walked")
  base=$(printf '%s\n' "${baseline_times[@]}" | median)
  prog=$(printf '%s\n' "${program_times[@]}" | median)
  peak=$(printf '%s\n' "${peaks[@]}" | sort -n | tail -1)
  sizes_of_kind[${kind:-plain}]+="$size "
  if [[ $kind == infected* ]]; then
    per_infection[$size]=$(awk -v t="$prog" -v n="$seen_infections" 'BEGIN { print t / n }')
  else
    per_entry[$size]=$(awk -v t="$prog" -v d="$seen_dirs" -v f="$seen_files" 'BEGIN { print t / (d + f) }')
  fi
  results+=("$(row "$size" "$base" "$prog" "$peak")")
  if [ -n "$before" ]; then
    results+=("$(row "$size (before)" "$base" \
      "$(printf '%s\n' "${before_times[@]}" | median)" "$(printf '%s\n' "${before_peaks[@]}" | sort -n | tail -1)")")
  fi
done

[ ${#sizes[@]} -eq 0 ] || echo
[ ${#sizes[@]} -eq 0 ] || echo "tree (dirs:files[:kind])           walked: dirs     files  baseline ms  program ms  ratio  ms/dir(p)  us/file(p)  us/entry  peak MB"
[ ${#results[@]} -eq 0 ] || printf '%s\n' "${results[@]}"
growth() {  # FIRST LAST A B WHAT: how the cost per WHAT grows from FIRST to LAST
  awk -v f="$1" -v l="$2" -v a="$3" -v b="$4" -v w="$5" 'BEGIN {
    printf "program time per %s, %s against %s: %.3f\n", w, l, f, b / a }'
}
[ ${#sizes[@]} -eq 0 ] || echo
for kind in plain long; do
  read -r -a of_kind <<<"${sizes_of_kind[$kind]:-}"
  [ ${#of_kind[@]} -ge 2 ] || continue
  growth "${of_kind[0]}" "${of_kind[-1]}" "${per_entry[${of_kind[0]}]}" "${per_entry[${of_kind[-1]}]}" entry
done
for kind in infected infected-long; do
  read -r -a of_kind <<<"${sizes_of_kind[$kind]:-}"
  for size in "${of_kind[@]+"${of_kind[@]}"}"; do
    awk -v s="$size" -v t="${per_infection[$size]}" 'BEGIN { printf "program time per infection, %s: %.2f ms\n", s, t }'
  done
  [ ${#of_kind[@]} -ge 2 ] || continue
  growth "${of_kind[0]}" "${of_kind[-1]}" "${per_infection[${of_kind[0]}]}" "${per_infection[${of_kind[-1]}]}" infection
done

if [ -n "$memory_size" ]; then
  dirs=${memory_size%%:*} files=${memory_size##*:}
  tree=$(tree_for "$dirs" "$files" "")
  cp "$drive_q/program.exe" "$drive_q/cadclean.exe"
  use_tree "$tree" "$dirs" "$files" ""
  out=$(run_windows 'q:\bench_driver.exe')
  awk -v s="$memory_size" -v k="$(field peak_working_set_kb <<<"$out")" -v t="$(field program_ms <<<"$out")" 'BEGIN {
    printf "\nmemory run %s: program %.0f ms, peak working set %.1f MB\n", s, t, k / 1024 }'
fi

if [ -n "$log_box_lines" ]; then
  "$repo/tools/wine/map-drives.sh" "$prefix" q:="$drive_q"
  for lines in short long; do
    echo
    run_windows 'q:\log_box_probe.exe' "$lines" ${log_box_lines/:/ } ||
      { echo "bench: the log box probe failed" >&2; exit 1; }
    "$WINESERVER" -k 2>/dev/null || true
  done
fi
