#!/usr/bin/env bash
# The Linux clean's benchmark: the native program against find, the tool a
# person would otherwise reach for. For each row it times, alternating run
# by run, the baseline
#     find ROOT -type f \( -iname NAME1 -o -iname NAME2 ... \)
# over the names the program itself gives in its --help, then
# `cadclean --list ROOT` and `cadclean --yes ROOT` (the infection files
# are put back after every clean, outside the timing), and prints the
# median, lowest and highest wall time of each, the ratios list/find and
# clean/find, and the peak resident memory of each. No pass or fail:
# figures only.
#
#   bench/linux-bench.sh [--runs N] [--size DIRS:FILES:INFECTED]...
#                        [--memory DIRS:FILES:INFECTED] [--long-names]
#                        [--cold] [--ntfs] [--program PATH]
#
#   --size      a tree of DIRS folders (ten to a folder, breadth first) and
#               FILES empty files spread over them, INFECTED of the folders
#               holding an acad.lsp; repeatable. Default 20000:200000:2000,
#               unless --memory is given without --size, --cold or --ntfs.
#   --memory    one more row on a larger tree, warm only, for the peak
#               memory there (e.g. 100000:1000000:2000); neither repeated
#               cold nor on NTFS.
#   --long-names  folders named drawing000001, drawing000012 ... through
#               the whole tree (paths as long as a real disk's) in place
#               of dir00 ... dir09.
#   --cold      each --size row again, the kernel's caches dropped before
#               every timed run (sync; echo 3 >/proc/sys/vm/drop_caches).
#               Needs root and a writable /proc/sys; otherwise the cold
#               rows are skipped with the reason. It empties the page cache
#               of the whole machine, other users' included.
#   --ntfs      each --size row again on NTFS: a sparse image made for the
#               run, formatted by mkntfs and mounted with ntfs-3g (FUSE),
#               the same tree made in it; with --cold also cold, the volume
#               unmounted and mounted again around each cache drop. The
#               image is unmounted and removed afterwards. Needs root,
#               /dev/fuse and the ntfs-3g package (apt-get install ntfs-3g).
#   --program   time this build of the program; by default the script
#               builds build/linux/cadclean with the linux preset.
#   --runs      timed runs of each command per row (default 3).
#
# Peak memory is GNU time's %M (the largest resident set, in KiB, shown
# here in MiB); /usr/bin/time is installed from Debian's time package if
# it is missing (as root; otherwise the script says so and stops). The
# baseline's names come from the program's --help, never a copy of them.
# Trees are made once by bench/make_tree.py under $CADCLEAN_BENCH_DIR
# (default ${XDG_CACHE_HOME:-~/.cache}/cadclean-linux-bench, a folder the
# benchmark makes for itself and checks with tools/wine/state-dir.sh) and
# kept for later runs; everything else the run makes is removed when it
# ends, on Ctrl-C too.
#
# Exit codes: 0 figures printed, 1 a run failed, a tool is missing or
# another benchmark holds the folder, 2 wrong use, 130 Ctrl-C.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)

runs=3
sizes=()
memory_size=
long_names=0
cold=0
ntfs=0
program=
usage_error() { echo "linux-bench: $1 (bench/linux-bench.sh --help)" >&2; exit 2; }
fail() { echo "linux-bench: $1" >&2; exit 1; }
needs_value() { [ $# -ge 2 ] || usage_error "$1 needs a value"; }
check_size() {  # OPTION VALUE
  [[ $2 =~ ^([1-9][0-9]*):([0-9]+):([0-9]+)$ ]] ||
    usage_error "$1 takes DIRS:FILES:INFECTED, whole numbers (DIRS from 1), not '$2'"
  [ "${BASH_REMATCH[3]}" -le "${BASH_REMATCH[1]}" ] ||
    usage_error "$1 $2: at most one infected folder to a folder, so INFECTED <= DIRS"
}
while [ $# -gt 0 ]; do
  case "$1" in
    --runs)
      needs_value "$@"
      [[ $2 =~ ^[1-9][0-9]*$ ]] || usage_error "--runs takes a whole number from 1, not '$2'"
      runs=$2; shift 2 ;;
    --size) needs_value "$@"; check_size "$1" "$2"; sizes+=("$2"); shift 2 ;;
    --memory) needs_value "$@"; check_size "$1" "$2"; memory_size=$2; shift 2 ;;
    --long-names) long_names=1; shift ;;
    --cold) cold=1; shift ;;
    --ntfs) ntfs=1; shift ;;
    --program)
      needs_value "$@"
      { [ -f "$2" ] && [ -x "$2" ]; } || usage_error "--program: '$2' is not an executable file"
      program=$(realpath "$2"); shift 2 ;;
    -h|--help) sed -n '2,/^set -euo/{/^#/p}' "$0" | cut -c3-; exit 0 ;;
    *) usage_error "unknown argument '$1'" ;;
  esac
done
# --cold and --ntfs repeat the --size rows: with them there is always one.
if [ ${#sizes[@]} = 0 ] && { [ -z "$memory_size" ] || [ $cold = 1 ] || [ $ntfs = 1 ]; }; then
  sizes=(20000:200000:2000)
fi

# What the rows need, checked before any long work.
command -v python3 >/dev/null || fail "python3 is needed to make the trees (apt-get install python3)"
command -v flock >/dev/null || fail "flock is needed (apt-get install util-linux)"
time_program=/usr/bin/time
if [ ! -x "$time_program" ]; then
  [ "$(id -u)" = 0 ] || fail "/usr/bin/time is missing: install Debian's time package (apt-get install time) and run again"
  echo "linux-bench: /usr/bin/time is missing; installing Debian's time package for the peak memory figures" >&2
  apt-get -o DPkg::Lock::Timeout=300 install -y -q time >/dev/null || fail "could not install the time package"
fi
if [ $ntfs = 1 ]; then
  [ "$(id -u)" = 0 ] || fail "--ntfs needs root (to mount the NTFS image)"
  [ -c /dev/fuse ] || fail "--ntfs needs /dev/fuse, which this machine lacks"
  { command -v ntfs-3g >/dev/null && command -v mkntfs >/dev/null; } ||
    fail "--ntfs needs ntfs-3g and mkntfs: apt-get install ntfs-3g"
fi
cold_skipped=
if [ $cold = 1 ]; then
  if [ "$(id -u)" != 0 ]; then
    cold_skipped="not root: only root may drop the kernel's caches"
  elif [ ! -w /proc/sys/vm/drop_caches ]; then
    cold_skipped="/proc/sys/vm/drop_caches is not writable here (a container without that right?)"
  fi
  [ -z "$cold_skipped" ] || echo "linux-bench: the cold rows are skipped: $cold_skipped" >&2
fi

if [ -z "$program" ]; then
  command -v cmake >/dev/null || fail "cmake is needed to build the program (or give --program PATH)"
  build_log=$(mktemp "${TMPDIR:-/tmp}/linux-bench-build.XXXXXX")
  if ! { { [ -f "$repo/build/linux/CMakeCache.txt" ] || (cd "$repo" && cmake --preset linux); } &&
         (cd "$repo" && cmake --build --preset linux --target cadclean_linux); } >"$build_log" 2>&1; then
    tail -n 30 "$build_log" >&2; rm -f "$build_log"
    fail "building the program with the linux preset failed"
  fi
  rm -f "$build_log"
  program=$repo/build/linux/cadclean
fi

# The names find looks for: the paragraph of the program's --help that
# follows "named like an AutoCAD virus file ...:", up to the blank line.
help_text=$("$program" --help) || fail "$program --help failed"
read -r -a names <<<"$(awk '/named like/ { found = 1 } found && seen && /^$/ { exit }
  found && seen { print } found && /:$/ { seen = 1 }' <<<"$help_text" | tr '\n' ' ')"
[ ${#names[@]} -gt 0 ] || fail "no names found in $program --help"
for name in "${names[@]}"; do
  # A name with a wildcard would mean something else to -iname.
  [[ $name =~ ^[A-Za-z0-9_.-]+$ ]] || fail "an unexpected name in $program --help: '$name'"
done
find_expression=()
for name in "${names[@]}"; do find_expression+=(${find_expression[@]+-o} -iname "$name"); done

if [ -n "${CADCLEAN_BENCH_DIR:-}" ]; then
  work=$(bash "$repo/tools/wine/state-dir.sh" --path "$CADCLEAN_BENCH_DIR") || exit 1
else
  work=$(bash "$repo/tools/wine/state-dir.sh" cadclean-linux-bench) || exit 1
fi
exec 8>"$work/bench.lock"
flock -n 8 || fail "another benchmark runs in $work"
# What a run killed outright left behind (the lock says none runs now).
while read -r mounted; do umount -l "$mounted" 2>/dev/null || true; done < <(findmnt -rno TARGET | grep -F "$work/run." || true)
rm -rf "$work"/run.* "$work"/trees/.making.*

scratch=$(mktemp -d "$work/run.XXXXXX")
mnt=$scratch/ntfs
image=$scratch/ntfs.img
ntfs_pid=
ntfs_unmount() {
  [ -n "$ntfs_pid" ] || return 0
  umount "$mnt" 2>/dev/null || fusermount -u "$mnt" 2>/dev/null || umount -l "$mnt" ||
    echo "linux-bench: could not unmount $mnt" >&2
  wait "$ntfs_pid" 2>/dev/null || true
  ntfs_pid=
}
ntfs_mount() {
  # In the foreground of a job of ours, so that an unmount can wait for
  # it to write the volume out and end. A job of a script ignores Ctrl-C:
  # it stays until the cleanup unmounts it.
  ntfs-3g -o no_detach "$image" "$mnt" >>"$scratch/ntfs-3g.log" 2>&1 &
  ntfs_pid=$!
  local _
  for _ in $(seq 100); do
    mountpoint -q "$mnt" && return 0
    kill -0 "$ntfs_pid" 2>/dev/null || break
    sleep 0.1
  done
  tail -n 5 "$scratch/ntfs-3g.log" >&2
  fail "ntfs-3g did not mount $image"
}
cleanup() {
  ntfs_unmount
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'echo "linux-bench: stopped" >&2; exit 130' INT
trap 'exit 143' TERM

tree_options() {  # DIRS:FILES:INFECTED -> make_tree.py's arguments after ROOT
  local dirs files infected
  IFS=: read -r dirs files infected <<<"$1"
  echo "$dirs $files --infect $infected"
  [ $long_names = 0 ] || echo --long-names
}
make_tree() {  # ROOT DIRS:FILES:INFECTED [--infect-only]
  # shellcheck disable=SC2046  # the options are words by design
  python3 "$repo/bench/make_tree.py" "$1" $(tree_options "$2") "${@:3}"
}
cached_tree() {  # DIRS:FILES:INFECTED -> the path of a kept tree, made if missing
  local tree=$work/trees/${1//:/-}
  [ $long_names = 0 ] || tree+=-long
  if [ ! -d "$tree" ]; then
    mkdir -p "$work/trees"
    local making
    making=$(mktemp -d "$work/trees/.making.XXXXXX")
    echo "linux-bench: making the tree $1 in $tree (kept for later runs)" >&2
    make_tree "$making/root" "$1" || fail "make_tree.py failed"
    mv "$making/root" "$tree"
    rmdir "$making"
  fi
  echo "$tree"
}

drop_caches() {
  sync
  echo 3 >/proc/sys/vm/drop_caches || fail "could not drop the caches"
}

# One timed run: appends "microseconds peak-KiB" to $scratch/KIND.runs
# and checks the exit code and, when given, the lines printed.
timed() {  # KIND EXPECTED_CODE EXPECTED_LINES|- COMMAND...
  local kind=$1 expected_code=$2 expected_lines=$3 start end code=0 lines
  shift 3
  start=${EPOCHREALTIME/[.,]/}
  "$time_program" -f %M -o "$scratch/peak" "$@" >"$scratch/out" 2>"$scratch/err" || code=$?
  end=${EPOCHREALTIME/[.,]/}
  [ $code != 130 ] || exit 130  # Ctrl-C: the script's own trap speaks
  if [ $code != "$expected_code" ]; then
    tail -n 5 "$scratch/err" >&2
    fail "$kind: exit code $code, expected $expected_code: $*"
  fi
  lines=$(wc -l <"$scratch/out")
  [ "$expected_lines" = - ] || [ "$lines" = "$expected_lines" ] ||
    fail "$kind: $lines lines, expected $expected_lines: $*"
  # time writes a line about a non-zero exit code before the figure.
  echo "$((end - start)) $(tail -n 1 "$scratch/peak")" >>"$scratch/$kind.runs"
  echo "$((end - start))"
}

results=()
bench_row() {  # TITLE ROOT DIRS:FILES:INFECTED warm|cold BEFORE_EACH_RUN
  local title=$1 root=$2 size=$3 mode=$4 before_each=$5 infected run kind order seconds
  infected=${size##*:}
  local found_code=$((infected > 0 ? 1 : 0))
  rm -f "$scratch"/*.runs
  make_tree "$root" "$size" --infect-only
  if [ "$mode" = warm ]; then  # one untimed pass of each reader fills the caches
    find "$root" -type f \( "${find_expression[@]}" \) >/dev/null
    "$program" --list "$root" >/dev/null 2>&1 || true
  fi
  for run in $(seq "$runs"); do
    order=(find list clean find list)  # each run starts with the next command
    order=("${order[@]:$(((run - 1) % 3)):3}")
    local line="  $title, run $run/$runs:"
    for kind in "${order[@]}"; do
      $before_each
      case $kind in
        find) seconds=$(timed find 0 "$infected" find "$root" -type f \( "${find_expression[@]}" \)) ;;
        list) seconds=$(timed list "$found_code" "$infected" "$program" --list "$root") ;;
        clean)
          seconds=$(timed clean 0 - "$program" --yes "$root")
          make_tree "$root" "$size" --infect-only ;;
      esac
      line+=" $kind $(awk -v us="$seconds" 'BEGIN { printf "%.2f s", us / 1e6 }')"
    done
    echo "$line" >&2
  done
  results+=("$(summary "$title")")
}

# A table row: medians (lowest-highest) in seconds, the ratios against
# find's median, the highest peak of each in MiB.
summary() {  # TITLE
  local kind stats=()
  for kind in find list clean; do
    stats+=("$(sort -n "$scratch/$kind.runs" | awk '
      { us[NR] = $1; if ($2 > peak) peak = $2 }
      END {
        median = NR % 2 ? us[(NR + 1) / 2] : (us[NR / 2] + us[NR / 2 + 1]) / 2
        printf "%d %d %d %.1f", median, us[1], us[NR], peak / 1024
      }')")
  done
  awk -v title="$1" -v f="${stats[0]}" -v l="${stats[1]}" -v c="${stats[2]}" 'BEGIN {
    split(f, F, " "); split(l, L, " "); split(c, C, " ")
    cell = "%.2f (%.2f-%.2f)"
    printf "| %s | " cell " | " cell " | " cell " | %.2f | %.2f | %s / %s | %s |\n", title,
      F[1] / 1e6, F[2] / 1e6, F[3] / 1e6, L[1] / 1e6, L[2] / 1e6, L[3] / 1e6,
      C[1] / 1e6, C[2] / 1e6, C[3] / 1e6, L[1] / F[1], C[1] / F[1], L[4], C[4], F[4]
  }'
}

tree_title() {  # DIRS:FILES:INFECTED -> "200,000 files, 20,000 folders, 2,000 infected"
  local dirs files infected
  IFS=: read -r dirs files infected <<<"$1"
  printf "%d files, %d folders, %d infected" "$files" "$dirs" "$infected" |
    sed -E ':again; s/([0-9])([0-9]{3})\b/\1,\2/; t again'
}

no_step() { :; }
cold_step() { drop_caches; }
cold_ntfs_step() { ntfs_unmount; drop_caches; ntfs_mount; }

echo "linux-bench: $program, ${#names[@]} names, $runs runs a row, $(nproc) cores," \
  "find's locale ${LC_ALL:-${LC_CTYPE:-${LANG:-POSIX}}}" >&2
for size in "${sizes[@]+"${sizes[@]}"}"; do
  tree=$(cached_tree "$size")
  title=$(tree_title "$size")
  bench_row "$title, ext4 warm" "$tree" "$size" warm no_step
  if [ $cold = 1 ] && [ -z "$cold_skipped" ]; then
    bench_row "$title, ext4 cold" "$tree" "$size" cold cold_step
  fi
  if [ $ntfs = 1 ]; then
    IFS=: read -r dirs files _ <<<"$size"
    # An MFT record of 1 KiB a file and folder, an index block a folder,
    # and room for the volume's own files; sparse, so only what is written
    # takes space.
    truncate -s $(((dirs * 8 + files * 2) * 1024 + 256 * 1024 * 1024)) "$image"
    mkntfs -F -Q -q "$image" >"$scratch/mkntfs.log" 2>&1 ||
      { tail -n 5 "$scratch/mkntfs.log" >&2; fail "mkntfs failed on $image"; }
    mkdir -p "$mnt"
    ntfs_mount
    echo "linux-bench: making the tree $size on NTFS (ntfs-3g)" >&2
    make_tree "$mnt/root" "$size" || fail "make_tree.py failed on NTFS"
    bench_row "$title, NTFS (ntfs-3g) warm" "$mnt/root" "$size" warm no_step
    if [ $cold = 1 ] && [ -z "$cold_skipped" ]; then
      bench_row "$title, NTFS (ntfs-3g) cold" "$mnt/root" "$size" cold cold_ntfs_step
    fi
    ntfs_unmount
    rm -f "$image"
  fi
done
if [ -n "$memory_size" ]; then
  tree=$(cached_tree "$memory_size")
  bench_row "$(tree_title "$memory_size"), ext4 warm" "$tree" "$memory_size" warm no_step
fi

echo
echo "Wall time in seconds: median (lowest-highest) of $runs runs; peak resident memory in MiB, the highest of the runs."
echo
echo "| tree | find s | --list s | clean s | list/find | clean/find | cadclean peak MiB (list / clean) | find peak MiB |"
echo "|------|-------:|---------:|--------:|----------:|-----------:|---------------------------------:|--------------:|"
printf '%s\n' "${results[@]}"
[ -z "$cold_skipped" ] || echo "(cold rows skipped: $cold_skipped)"
