#!/usr/bin/env bash
# The Linux clean's benchmark: the native program against the tools a
# person would otherwise reach for and against the least a walk can cost.
# For each tree it times, in turn run by run, warm and then cold:
#     find ROOT -type f \( -iname NAME1 -o -iname NAME2 ... \)
#     BFS ROOT -type f \( -iname NAME1 -o ... \)     (a breadth-first find;
#                        BFS is --bfs PATH, or bfs on the PATH)
#     fdfind -u -t f -i '^(NAME1|NAME2|...)$' ROOT  (fd, a parallel walker)
#     floor_walk ROOT NAME1 NAME2 ...              (bench/floor_walk.cpp: one
#                        thread, getdents64 and a case-blind compare per folder,
#                        depth first, each folder opened from its parent's
#                        descriptor by its one name)
#     floor_walk --from-top ROOT NAME1 ...         (the same breadth first,
#                        as the clean walks, each folder opened by its whole
#                        path beneath ROOT's descriptor, as the clean opens it)
#     cadclean --list -j 0 ROOT  (the walk alone, one folder at a time)
#     cadclean --list ROOT       (with its default read-ahead threads)
#     cadclean --yes ROOT  (the infection files put back after every clean,
#                           outside the timing)
# over the names the program itself gives in its --help, and prints for
# each the median, lowest and highest wall time, the median user and system
# CPU time, the ratios against find and against the floor, and the peak
# resident memory. A tool that is not installed is left out and named. No
# pass or fail: figures only.
#
#   bench/linux-bench.sh [--runs N] [--size DIRS:FILES:INFECTED]... [--million]
#                        [--warm-only | --cold-image | --cold-drop-caches]
#                        [--ntfs] [--long-names | --deep] [--bfs PATH]
#                        [--program PATH] [--install]
#
#   --size      a tree of DIRS folders (ten to a folder, breadth first) and
#               FILES empty files spread over them, INFECTED of the folders
#               holding an acad.lsp; repeatable. Default 20000:200000:2000
#               when neither --size nor --million is given.
#   --million   the tree 100000:1000000:2000 (a million files), in place of
#               the default one, or beside the --size trees. Making it takes
#               some minutes and 1.1 million inodes, once; a warm and a cold
#               row of it take some more minutes.
#   --warm-only no cold rows. Otherwise every tree is timed cold too, in
#               one of two ways:
#   --cold-image  (the default) the tree made once in an ext4 image file
#               (mkfs.ext4 -N sized for its inodes), attached to a loop
#               device with losetup --direct-io=on, so that its blocks are
#               never held in the page cache of the image file; before every
#               cold timed run the file system is unmounted and mounted again,
#               which empties that file system's caches and no other. The
#               rest of the machine keeps its caches (the commands' own
#               binaries stay warm), and nothing machine-wide is synced.
#               Needs root, losetup and mkfs.ext4 (e2fsprogs): where that is
#               not so, the cold rows are skipped and the reason printed. The
#               images are kept beside the trees (below), sparse.
#   --cold-drop-caches  the cold rows on the tree itself, the kernel's
#               caches dropped before every cold timed run (sync; echo 3
#               >/proc/sys/vm/drop_caches): root and a writable /proc/sys.
#               It empties the page cache of the whole machine, other users'
#               included, and sync waits for every file system of the machine
#               (a stuck one stops it for good).
#   --ntfs      each --size tree again on NTFS: a sparse image formatted by
#               mkntfs, attached to a loop device with losetup
#               --direct-io=on and mounted from it with ntfs-3g (FUSE), the
#               same tree made in it once and the image kept beside the ext4
#               ones. Cold too (unless --warm-only): before every cold timed
#               run ntfs-3g unmounts and ends, and with it the loop device's
#               last opener, whose page cache the kernel then drops; direct
#               I/O keeps the image file's blocks out of the page cache; then
#               it mounts again. Nothing machine-wide is dropped or synced.
#               Needs root, /dev/fuse, loop devices and the ntfs-3g package.
#   --long-names  folders named drawing000001, drawing000012 ... through
#               the whole tree (paths as long as a real disk's) in place
#               of dir00 ... dir09.
#   --deep      the tree deep instead: chains of 72 folders one inside the
#               other, each named in Chinese and English (some 40 bytes),
#               paths of up to some 3,000 bytes (bench/make_tree.py --deep).
#   --bfs       the bfs to time (by default bfs on the PATH; Debian 12's is
#               2.6, the build of bfs 4.1 for these machines is given with
#               --bfs ../shared/bench/bfs from the repository).
#   --program   time this build of the program; by default the script
#               builds build/linux/cadclean with the linux preset. The floor
#               walk is always built with the linux preset.
#   --runs      timed runs of each command per row (default 5).
#   --install   first install what the benchmark uses and is missing (bfs,
#               fd-find, time) with tools/install-deps.sh --bench. Without
#               it the benchmark installs nothing.
#
# The version of every command timed is printed above the table.
# Peak memory is GNU time's %M (the largest resident set, in KiB, shown
# here in MiB); without /usr/bin/time (Debian's time package) the script
# says so and stops. The names come from the program's --help
# (bench/infection-names.sh), never a copy of them. Trees are made once by
# bench/make_tree.py under $CADCLEAN_BENCH_DIR (default
# ${XDG_CACHE_HOME:-~/.cache}/cadclean-linux-bench, a folder the benchmark
# makes for itself and checks with tools/wine/state-dir.sh) and kept for
# later runs, as are the cold images (images/, made by mkfs.ext4 and the
# same script: about 150 MB written for the 200,000-file tree, 700 MB for
# the million); everything else the run makes is removed when it ends, on
# Ctrl-C too: the image unmounted and its loop device detached.
#
# Exit codes: 0 figures printed, 1 a run failed, a needed tool is missing or
# another benchmark holds the folder, 2 wrong use, 130 Ctrl-C.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)

runs=5
sizes=()
million=0
long_names=0
cold=1
cold_method=image
ntfs=0
deep=0
install=0
program=
bfs_program=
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
    --million) million=1; shift ;;
    --warm-only) cold=0; shift ;;
    --cold-image) cold=1; cold_method=image; shift ;;
    --cold-drop-caches) cold=1; cold_method=drop; shift ;;
    --long-names) long_names=1; shift ;;
    --deep) deep=1; shift ;;
    --bfs)
      needs_value "$@"
      bfs_program=$(command -v "$2") && [ -x "$bfs_program" ] || usage_error "--bfs: '$2' is not an executable file"
      bfs_program=$(realpath "$bfs_program"); shift 2 ;;
    --ntfs) ntfs=1; shift ;;
    --install) install=1; shift ;;
    --program)
      needs_value "$@"
      { [ -f "$2" ] && [ -x "$2" ]; } || usage_error "--program: '$2' is not an executable file"
      program=$(realpath "$2"); shift 2 ;;
    -h|--help) awk 'NR > 1 { if (!/^#/) exit; sub(/^# ?/, ""); print }' "$0"; exit 0 ;;
    *) usage_error "unknown argument '$1'" ;;
  esac
done
[ $long_names = 0 ] || [ $deep = 0 ] || usage_error "--long-names and --deep are two shapes of tree: one at a time"
[ ${#sizes[@]} -gt 0 ] || [ $million = 1 ] || sizes=(20000:200000:2000)
all_sizes=("${sizes[@]+"${sizes[@]}"}")
[ $million = 0 ] || all_sizes+=(100000:1000000:2000)

[ $install = 0 ] || bash "$repo/tools/install-deps.sh" --bench || fail "tools/install-deps.sh --bench failed"

# What the rows need, checked before any long work.
command -v python3 >/dev/null || fail "python3 is needed to make the trees (apt-get install python3)"
command -v flock >/dev/null || fail "flock is needed (apt-get install util-linux)"
command -v cmake >/dev/null || fail "cmake is needed to build the floor walk and the program (apt-get install cmake)"
time_program=/usr/bin/time
[ -x "$time_program" ] ||
  fail "/usr/bin/time is missing (Debian's time package): apt-get install time, or run with --install"
missing=()
missing_text=
[ -n "$bfs_program" ] || bfs_program=$(command -v bfs) || missing+=("bfs (apt-get install bfs, or --bfs PATH)")
command -v fdfind >/dev/null || missing+=("fd (apt-get install fd-find)")
if [ ${#missing[@]} -gt 0 ]; then
  missing_text=$(printf '%s, ' "${missing[@]}")
  missing_text=${missing_text%, }
  echo "linux-bench: not installed, left out: $missing_text; --install installs them" >&2
fi
if [ $ntfs = 1 ]; then
  [ "$(id -u)" = 0 ] || fail "--ntfs needs root (to mount the NTFS image)"
  [ -c /dev/fuse ] || fail "--ntfs needs /dev/fuse, which this machine lacks"
  { command -v ntfs-3g >/dev/null && command -v mkntfs >/dev/null; } ||
    fail "--ntfs needs ntfs-3g and mkntfs: apt-get install ntfs-3g"
  command -v losetup >/dev/null || fail "--ntfs needs losetup (apt-get install mount)"
  { [ -e /dev/loop-control ] || [ -b /dev/loop0 ]; } || fail "--ntfs needs loop devices, which this machine lacks"
fi
cold_skipped=
if [ $cold = 1 ]; then
  if [ $cold_method = drop ]; then
    if [ "$(id -u)" != 0 ]; then
      cold_skipped="not root: only root may drop the kernel's caches"
    elif [ ! -w /proc/sys/vm/drop_caches ]; then
      cold_skipped="/proc/sys/vm/drop_caches is not writable here (a container without that right?)"
    fi
  elif [ "$(id -u)" != 0 ]; then
    cold_skipped="not root: only root may attach and mount the cold image (or --warm-only)"
  elif ! command -v losetup >/dev/null; then
    cold_skipped="losetup is missing (apt-get install mount)"
  elif ! command -v mkfs.ext4 >/dev/null; then
    cold_skipped="mkfs.ext4 is missing (apt-get install e2fsprogs)"
  elif [ ! -e /dev/loop-control ] && [ ! -b /dev/loop0 ]; then
    cold_skipped="no loop devices here (/dev/loop-control: a container without them?)"
  fi
  [ -z "$cold_skipped" ] || echo "linux-bench: the cold rows are skipped: $cold_skipped" >&2
fi

build_targets=(floor_walk)
[ -n "$program" ] || build_targets+=(cadclean_linux)
build_log=$(mktemp "${TMPDIR:-/tmp}/linux-bench-build.XXXXXX")
if ! { { [ -f "$repo/build/linux/CMakeCache.txt" ] || (cd "$repo" && cmake --preset linux); } &&
       (cd "$repo" && cmake --build --preset linux --target "${build_targets[@]}"); } >"$build_log" 2>&1; then
  tail -n 30 "$build_log" >&2; rm -f "$build_log"
  fail "building ${build_targets[*]} with the linux preset failed"
fi
rm -f "$build_log"
[ -n "$program" ] || program=$repo/build/linux/cadclean
floor=$repo/build/linux/bench/floor_walk

mapfile -t names < <(bash "$repo/bench/infection-names.sh" "$program")
[ ${#names[@]} -gt 0 ] || fail "no names from $program --help"
find_expression=()
for name in "${names[@]}"; do find_expression+=(${find_expression[@]+-o} -iname "$name"); done
fd_pattern="^($(printf '%s\n' "${names[@]}" | sed 's/\./\\./g' | paste -sd '|'))\$"

if [ -n "${CADCLEAN_BENCH_DIR:-}" ]; then
  work=$(bash "$repo/tools/wine/state-dir.sh" --path "$CADCLEAN_BENCH_DIR") || exit 1
else
  work=$(bash "$repo/tools/wine/state-dir.sh" cadclean-linux-bench) || exit 1
fi
exec 8>"$work/bench.lock"
flock -n 8 || fail "another benchmark runs in $work"
# What a run killed outright left behind (the lock says none runs now).
while read -r mounted; do umount -l "$mounted" 2>/dev/null || true; done < <(findmnt -rno TARGET | grep -F "$work/run." || true)
for left_image in "$work"/images/*.ext4 "$work"/images/*.ntfs "$work"/images/.making.*; do
  [ -f "$left_image" ] || continue
  while read -r loop; do losetup -d "$loop" 2>/dev/null || true; done < <(losetup -n -O NAME -j "$left_image" 2>/dev/null || true)
done
rm -rf --one-file-system "$work"/run.* "$work"/trees/.making.* "$work"/images/.making.*

scratch=$(mktemp -d "$work/run.XXXXXX")
# The NTFS image: attached to ntfs_loop, mounted by ntfs-3g on mnt while
# ntfs_pid runs.
mnt=$scratch/ntfs
ntfs_loop=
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
  ntfs-3g -o no_detach "$ntfs_loop" "$mnt" >>"$scratch/ntfs-3g.log" 2>&1 &
  ntfs_pid=$!
  local _
  for _ in $(seq 100); do
    mountpoint -q "$mnt" && return 0
    kill -0 "$ntfs_pid" 2>/dev/null || break
    sleep 0.1
  done
  tail -n 5 "$scratch/ntfs-3g.log" >&2
  fail "ntfs-3g did not mount $ntfs_loop"
}
ntfs_attach() {  # IMAGE
  ntfs_loop=$(losetup --direct-io=on --find --show "$1") || fail "losetup could not attach $1"
  [ "$(losetup -n -O DIO "$ntfs_loop" | tr -d ' ')" = 1 ] ||
    fail "$ntfs_loop: no direct I/O on the file system holding $1; put CADCLEAN_BENCH_DIR on a disk"
  mkdir -p "$mnt"
}
ntfs_detach() {
  ntfs_unmount
  [ -n "$ntfs_loop" ] || return 0
  losetup -d "$ntfs_loop" || echo "linux-bench: could not detach $ntfs_loop" >&2
  ntfs_loop=
}
# The cold image: IMAGE attached to LOOP, its file system mounted on
# image_mnt while image_mounted is 1.
image_mnt=$scratch/image
image_loop=
image_mounted=0
image_attach() {  # IMAGE
  image_loop=$(losetup --direct-io=on --find --show "$1") || fail "losetup could not attach $1"
  # losetup falls back to the page cache, with a warning, where the file
  # system holding the image refuses direct I/O (tmpfs): cold would be warm.
  [ "$(losetup -n -O DIO "$image_loop" | tr -d ' ')" = 1 ] ||
    fail "$image_loop: no direct I/O on the file system holding $1; put CADCLEAN_BENCH_DIR on a disk"
  mkdir -p "$image_mnt"
}
image_mount() {
  mount -t ext4 "$image_loop" "$image_mnt" || fail "could not mount $image_loop on $image_mnt"
  image_mounted=1
}
image_unmount() {
  [ $image_mounted = 1 ] || return 0
  umount "$image_mnt" || fail "could not unmount $image_mnt"
  image_mounted=0
}
image_detach() {
  if [ $image_mounted = 1 ]; then
    umount "$image_mnt" 2>/dev/null || umount -l "$image_mnt" || echo "linux-bench: could not unmount $image_mnt" >&2
    image_mounted=0
  fi
  [ -n "$image_loop" ] || return 0
  losetup -d "$image_loop" || echo "linux-bench: could not detach $image_loop" >&2
  image_loop=
}
cleanup() {
  ntfs_detach
  image_detach
  # --one-file-system: a mount left in the scratch folder is never emptied.
  rm -rf --one-file-system "$scratch"
}
trap cleanup EXIT
trap 'echo "linux-bench: stopped" >&2; exit 130' INT
trap 'exit 143' TERM

tree_options() {  # DIRS:FILES:INFECTED -> make_tree.py's arguments after ROOT
  local dirs files infected
  IFS=: read -r dirs files infected <<<"$1"
  echo "$dirs $files --infect $infected"
  [ $long_names = 0 ] || echo --long-names
  [ $deep = 0 ] || echo --deep
}
shape_suffix() {  # -> what the tree's shape adds to the names of its tree and images
  [ $long_names = 0 ] || echo -long
  [ $deep = 0 ] || echo -deep
}
make_tree() {  # ROOT DIRS:FILES:INFECTED [--infect-only]
  # shellcheck disable=SC2046  # the options are words by design
  python3 "$repo/bench/make_tree.py" "$1" $(tree_options "$2") "${@:3}"
}
cached_tree() {  # DIRS:FILES:INFECTED -> the path of a kept tree, made if missing
  local tree=$work/trees/${1//:/-}$(shape_suffix)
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

# Sets cold_image to a kept ext4 image holding the tree as root/, made if
# missing; not in a subshell, so that a failure leaves nothing attached.
cached_image() {  # DIRS:FILES:INFECTED
  cold_image=$work/images/${1//:/-}$(shape_suffix).ext4
  if [ ! -f "$cold_image" ]; then
    mkdir -p "$work/images"
    local making dirs files inodes
    making=$(mktemp "$work/images/.making.XXXXXX")
    IFS=: read -r dirs files _ <<<"$1"
    # An inode a file and folder, a tenth more and some spare; a 4 KiB block
    # a folder, twice over, and room for the journal and the file system's
    # own tables. Sparse: only what is written takes space.
    inodes=$(((dirs + files) * 11 / 10 + 16384))
    truncate -s $((inodes * 256 + dirs * 8192 + 512 * 1024 * 1024)) "$making"
    echo "linux-bench: making the cold image of the tree $1 in $cold_image (kept for later runs)" >&2
    # The inode tables and journal written now, not by the kernel's lazy
    # initialisation in the background of the timed runs.
    mkfs.ext4 -q -F -N "$inodes" -E lazy_itable_init=0,lazy_journal_init=0 "$making" >"$scratch/mkfs.log" 2>&1 ||
      { tail -n 5 "$scratch/mkfs.log" >&2; fail "mkfs.ext4 failed on $making"; }
    image_attach "$making"
    image_mount
    make_tree "$image_mnt/root" "$1" || fail "make_tree.py failed in the image"
    image_detach
    mv "$making" "$cold_image"
  fi
}

# Sets ntfs_image to a kept NTFS image holding the tree as root/, made if
# missing (through ntfs-3g: some minutes for 200,000 files).
cached_ntfs_image() {  # DIRS:FILES:INFECTED
  ntfs_image=$work/images/${1//:/-}$(shape_suffix).ntfs
  [ ! -f "$ntfs_image" ] || return 0
  mkdir -p "$work/images"
  local making dirs files
  making=$(mktemp "$work/images/.making.XXXXXX")
  IFS=: read -r dirs files _ <<<"$1"
  # An MFT record of 1 KiB a file and folder, an index block a folder, and
  # room for the volume's own files; sparse, so only what is written takes
  # space.
  truncate -s $(((dirs * 8 + files * 2) * 1024 + 256 * 1024 * 1024)) "$making"
  mkntfs -F -Q -q "$making" >"$scratch/mkntfs.log" 2>&1 ||
    { tail -n 5 "$scratch/mkntfs.log" >&2; fail "mkntfs failed on $making"; }
  echo "linux-bench: making the tree $1 on NTFS (ntfs-3g) in $ntfs_image (kept for later runs)" >&2
  ntfs_attach "$making"
  ntfs_mount
  make_tree "$mnt/root" "$1" || fail "make_tree.py failed on NTFS"
  ntfs_detach
  mv "$making" "$ntfs_image"
}

drop_caches() {
  sync
  echo 3 >/proc/sys/vm/drop_caches || fail "could not drop the caches"
}

# The commands of a row, in the order of the table; those not installed
# are left out.
kinds=(find)
[ -z "$bfs_program" ] || kinds+=(bfs)
command -v fdfind >/dev/null && kinds+=(fd)
kinds+=(floor floor-top list-j0 list clean)

# One timed run: appends "wall-microseconds user-s system-s peak-KiB" to
# $scratch/KIND.runs, checks the exit code and, when given, the number of
# lines printed, and prints the wall microseconds.
timed() {  # KIND EXPECTED_CODE EXPECTED_LINES|- COMMAND...
  local kind=$1 expected_code=$2 expected_lines=$3 start end code=0 lines
  shift 3
  start=${EPOCHREALTIME/[.,]/}
  "$time_program" -f '%U %S %M' -o "$scratch/usage" "$@" >"$scratch/out" 2>"$scratch/err" || code=$?
  end=${EPOCHREALTIME/[.,]/}
  [ $code != 130 ] || exit 130  # Ctrl-C: the script's own trap speaks
  if [ $code != "$expected_code" ]; then
    tail -n 5 "$scratch/err" >&2
    fail "$kind: exit code $code, expected $expected_code: $*"
  fi
  lines=$(wc -l <"$scratch/out")
  [ "$expected_lines" = - ] || [ "$lines" = "$expected_lines" ] ||
    fail "$kind: $lines lines, expected $expected_lines: $*"
  # time writes a line about a non-zero exit code before the figures.
  echo "$((end - start)) $(tail -n 1 "$scratch/usage")" >>"$scratch/$kind.runs"
  echo "$((end - start))"
}

run_kind() {  # KIND ROOT DIRS:FILES:INFECTED -> wall microseconds
  local kind=$1 root=$2 size=$3 infected=${3##*:}
  case $kind in
    find) timed find 0 "$infected" find "$root" -type f \( "${find_expression[@]}" \) ;;
    bfs) timed bfs 0 "$infected" "$bfs_program" "$root" -type f \( "${find_expression[@]}" \) ;;
    fd) timed fd 0 "$infected" fdfind -u -t f -i "$fd_pattern" "$root" ;;
    floor) timed floor 0 "$infected" "$floor" "$root" "${names[@]}" ;;
    floor-top) timed floor-top 0 "$infected" "$floor" --from-top "$root" "${names[@]}" ;;
    list-j0) timed list-j0 $((infected > 0 ? 1 : 0)) "$infected" "$program" --list -j 0 "$root" ;;
    list) timed list $((infected > 0 ? 1 : 0)) "$infected" "$program" --list "$root" ;;
    clean) timed clean 0 - "$program" --yes "$root" ;;
  esac
}

bench_row() {  # TREE_TITLE CACHE ROOT DIRS:FILES:INFECTED BEFORE_EACH_RUN
  local title=$1 cache=$2 root=$3 size=$4 before_each=$5 run kind seconds count=${#kinds[@]}
  rm -f "$scratch"/*.runs
  make_tree "$root" "$size" --infect-only
  if [ "$cache" = warm ]; then  # one untimed pass of each reader fills the caches
    for kind in "${kinds[@]}"; do
      [ "$kind" = clean ] || run_kind "$kind" "$root" "$size" >/dev/null
    done
    rm -f "$scratch"/*.runs
  fi
  for run in $(seq "$runs"); do
    # Each run starts with the next command, so that none always follows
    # the same one.
    local line="  $title, $cache, run $run/$runs:" step
    for step in $(seq 0 $((count - 1))); do
      kind=${kinds[$(((run - 1 + step) % count))]}
      $before_each
      seconds=$(run_kind "$kind" "$root" "$size")
      [ "$kind" != clean ] || make_tree "$root" "$size" --infect-only
      line+=" $kind $(awk -v us="$seconds" 'BEGIN { printf "%.2f", us / 1e6 }')"
    done
    echo "$line" >&2
  done
  summary "$title" "$cache"
}

# The table's rows of one tree and cache: for each command the median
# (lowest-highest) wall time, the median user and system CPU time, the
# ratios of the medians against find and the floor, the highest peak memory.
median_of() {  # COLUMN FILE -> the median of that column
  cut -d' ' -f"$1" "$2" | sort -g | awk '{ v[NR] = $1 }
    END { printf "%.6f\n", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
summary() {  # TREE_TITLE CACHE
  local kind runs_file
  for kind in "${kinds[@]}"; do
    runs_file=$scratch/$kind.runs
    echo "$kind $(median_of 1 "$runs_file") $(sort -n "$runs_file" | awk 'NR == 1 { low = $1 } { high = $1 }
        END { print low, high }') $(median_of 2 "$runs_file") $(median_of 3 "$runs_file")" \
      "$(sort -n -k4 "$runs_file" | tail -n 1 | awk '{ printf "%.1f", $4 / 1024 }')"
  done | awk -v title="$1" -v cache="$2" '
    { row[NR] = $0; wall[$1] = $2 }
    END {
      for (i = 1; i <= NR; i++) {
        split(row[i], f, " ")
        name = f[1] == "list" ? "cadclean --list" : f[1] == "list-j0" ? "cadclean --list -j 0" : f[1] == "clean" ? "cadclean --yes" : \
          f[1] == "floor-top" ? "floor --from-top" : f[1]
        printf "| %s | %s | %s | %.2f (%.2f-%.2f) | %.2f | %.2f | %.2f | %.2f | %s |\n", title, cache, name,
          f[2] / 1e6, f[3] / 1e6, f[4] / 1e6, f[5], f[6], f[2] / wall["find"], f[2] / wall["floor"], f[7]
      }
    }' >>"$scratch/table"
}

tree_title() {  # DIRS:FILES:INFECTED -> "200,000 files, 20,000 folders, 2,000 infected"
  local dirs files infected
  IFS=: read -r dirs files infected <<<"$1"
  printf "%d files, %d folders, %d infected" "$files" "$dirs" "$infected" |
    sed -E ':again; s/([0-9])([0-9]{3})\b/\1,\2/; t again'
}

no_step() { :; }
cold_step() { drop_caches; }
# Unmounting drops the file system's inodes, names and blocks; with the
# loop device's last opener gone its own buffers go too (flushed again to
# be sure), and direct I/O keeps the image file's blocks out of the cache.
cold_image_step() {
  image_unmount
  blockdev --flushbufs "$image_loop" 2>/dev/null || true
  image_mount
}
# ntfs-3g ends with the unmount: the loop device's last opener closes it,
# and the kernel drops its page cache.
cold_ntfs_step() {
  ntfs_unmount
  blockdev --flushbufs "$ntfs_loop" 2>/dev/null || true
  ntfs_mount
}
timing_cold() { [ $cold = 1 ] && [ -z "$cold_skipped" ]; }

echo "linux-bench: $program, ${#names[@]} names, $runs runs a row, $(nproc) cores," \
  "find's locale ${LC_ALL:-${LC_CTYPE:-${LANG:-POSIX}}}; timing ${kinds[*]}" >&2
: >"$scratch/table"
for size in "${all_sizes[@]}"; do
  tree=$(cached_tree "$size")
  title=$(tree_title "$size")
  bench_row "$title, ext4" warm "$tree" "$size" no_step
  if timing_cold && [ $cold_method = drop ]; then
    bench_row "$title, ext4" cold "$tree" "$size" cold_step
  elif timing_cold; then
    cached_image "$size"
    image_attach "$cold_image"
    image_mount
    bench_row "$title, ext4 image (loop, direct I/O)" cold "$image_mnt/root" "$size" cold_image_step
    image_detach
  fi
  # NTFS only for the --size trees: a million files through FUSE take long.
  if [ $ntfs = 1 ] && [[ " ${sizes[*]-} " == *" $size "* ]]; then
    cached_ntfs_image "$size"
    ntfs_attach "$ntfs_image"
    ntfs_mount
    bench_row "$title, NTFS image (ntfs-3g, loop, direct I/O)" warm "$mnt/root" "$size" no_step
    [ $cold = 0 ] || bench_row "$title, NTFS image (ntfs-3g, loop, direct I/O)" cold "$mnt/root" "$size" cold_ntfs_step
    ntfs_detach
  fi
done

version_of() {  # KIND -> the first line of its version
  case $1 in
    find) { find --version 2>&1 || true; } | sed -n 1p ;;
    bfs) { "$bfs_program" --version 2>&1 || true; } | sed -n 1p | tr -d '\n'; echo " ($bfs_program)" ;;
    fd) { fdfind --version 2>&1 || true; } | sed -n 1p ;;
    floor) echo "bench/floor_walk of this repository" ;;
    list) { "$program" --version 2>&1 || true; } | sed -n 1p | tr -d '\n'; echo " ($program)" ;;
  esac
}
echo
for kind in "${kinds[@]}"; do
  case $kind in floor-top|list-j0|clean) continue ;; esac
  echo "- $([ "$kind" = list ] && echo cadclean || echo "$kind"): $(version_of "$kind")"
done
echo
echo "Wall time in seconds: median (lowest-highest) of $runs runs; user and system CPU seconds, medians;"
echo "x find and x floor: the command's median wall time over find's and over the floor walk's;"
echo "peak resident memory in MiB, the highest of the runs."
echo
echo "| tree | cache | command | wall s | user s | sys s | x find | x floor | peak MiB |"
echo "|------|-------|---------|-------:|-------:|------:|-------:|--------:|---------:|"
cat "$scratch/table"
[ -z "$cold_skipped" ] || echo "(cold rows skipped: $cold_skipped)"
[ ${#missing[@]} = 0 ] || echo "(not installed, left out: $missing_text)"
