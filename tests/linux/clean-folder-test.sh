#!/usr/bin/env bash
# The Linux clean as a person runs it, on real folders of this machine.
#
#   clean-folder-test.sh CASE PROGRAM [WITHOUT_OPENAT2 [ENOSYS|EPERM]]
#
# CASE is one of
#   windows-tree   a folder laid out like a Windows disk, with links out and
#                  in, names no Windows holds and a path of 3,000 bytes:
#                  --list, the clean, a second clean, and nothing outside
#                  changed; with WITHOUT_OPENAT2 the same as on a kernel
#                  without openat2
#   left-behind    what cannot go is named with its reason (as the user
#                  nobody: a folder it cannot read, one it cannot write; as
#                  root: a disk mounted read-only), exit code 1
#   kernel-reasons what stays for a flag of the kernel's (immutable,
#                  append-only, on a file or its folder) gets the exact
#                  chattr command, as nobody and as root, and the commands
#                  printed work; a refusal to root is blamed on FUSE only on
#                  a FUSE mount, and there it is
#   interrupt      Ctrl-C at the question and in the middle of the walk
#   swap-race      folders swapped for links to outside while the clean runs:
#                  nothing outside changed, and exit code 0 only with nothing
#                  left of what the clean met
#   random-trees   --list names exactly what find finds and what the clean
#                  deletes
#   ntfs           a real NTFS file system (ntfs-3g): the read-only
#                  attribute, names differing only in case
#   mounts-below   file systems mounted below the folder, in a private
#                  mount namespace: kernel file systems and loops (binds of
#                  /, of the folder, of folders above) never entered, -x
#                  leaving a tmpfs and a bind of the same file system alone;
#                  each named once, exit code 1, nothing outside changed
#   deep-chain     20,000 folders one inside the other: everything found
#                  and cleaned (the cost of depth is the benchmark's)
#
# With WITHOUT_OPENAT2 the program runs with openat2 refused, answering
# ENOSYS (a kernel before 5.6) or EPERM (a container's seccomp profile).
# Every case keeps an "outside" folder beside the cleaned one, holding
# infection names, where a broken containment would reach it.
set -euo pipefail
case_name=${1:?case}
program=$(realpath "${2:?program}")
without_openat2=${3:-}
if [ -n "$without_openat2" ]; then
  without_openat2=$(realpath "$without_openat2")
  export REFUSE_OPENAT2_WITH=${4:-ENOSYS}
fi
here=$(cd "$(dirname "$0")" && pwd)
if [ "$case_name" = mounts-below ] && [ -z "${CADCLEAN_PRIVATE_MOUNTS:-}" ]; then
  if [ "$(id -u)" -ne 0 ] || ! unshare -m --propagation private true 2>/dev/null; then
    echo "needs root and a private mount namespace (unshare -m) to mount below a folder" >&2
    exit 77
  fi
  CADCLEAN_PRIVATE_MOUNTS=1 exec unshare -m --propagation private "$0" "$@"
fi

root=$(mktemp -d "${TMPDIR:-/tmp}/cadclean-e2e.XXXXXX")
chmod 755 "$root"
flagged=()  # what holds a chattr flag, cleared before anything is removed
cleanup() {
  [ ${#flagged[@]} -eq 0 ] || chattr -ia -- "${flagged[@]}" 2>/dev/null || true
  while read -r mounted; do umount -l "$mounted" 2>/dev/null || true; done < <(findmnt -rno TARGET | grep -F "$root/" || true)
  chmod -R u+rwx "$root" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT
disk=$root/disk
outside=$root/outside
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
expect_code() {  # WHAT EXPECTED ACTUAL
  [ "$2" -eq "$3" ] || fail "$1: exit code $3, expected $2"
}
expect_in() {  # WHAT FILE TEXT
  grep -qF -- "$3" "$2" || { fail "$1: no '$3' in:"; sed 's/^/    /' "$2"; }
}

names=(_desktop.ini acaddoc.lsp acad.lsp acad.fas acad.sys acad.ini lcm.fas dwgrun.exe dwgrun.bat
       winsys.ini acad.vlx acad2007.fas acad.mnl acaddoc.fas winfas.ini acadapq.lsp acadappp.lsp
       acadapp.lsp acad.chw arxfucker.dll fsutk.dll liprip.dll styzwt.exe)
# What find calls a file bearing an infection name: a file or a link (the
# clean deletes a link bearing the name as a link).
infection_files() {  # FOLDER
  local expression=() name
  for name in "${names[@]}"; do expression+=(${expression[@]+-o} -iname "$name"); done
  find "$1" \( -type f -o -type l \) \( "${expression[@]}" \) -print0 | sort -z | od -An -c
}
count_infection_files() {  # FOLDER
  local expression=() name
  for name in "${names[@]}"; do expression+=(${expression[@]+-o} -iname "$name"); done
  find "$1" \( -type f -o -type l \) \( "${expression[@]}" \) -printf x | wc -c
}
# Every entry below FOLDER with its kind, mode, size and link target.
snapshot() { find "$1" -printf '%y %m %s %p -> %l\n' | LC_ALL=C sort; }

run() {  # OUT ERR ARGUMENTS... : runs the program, returns its exit code
  local out=$1 err=$2
  shift 2
  local code=0
  ${without_openat2:+"$without_openat2"} "$program" "$@" >"$out" 2>"$err" </dev/null || code=$?
  return $code
}

make_outside() {
  mkdir -p "$outside/deeper"
  echo '(princ "outside")' >"$outside/acad.lsp"
  echo '(princ "outside")' >"$outside/deeper/acaddoc.lsp"
  echo "a drawing" >"$outside/keep.dwg"
}

windows_tree() {
  make_outside
  local support="$disk/Program Files/Autodesk/AutoCAD 2020/Support"
  local project="$disk/Users/li/Documents/图纸/项目A"
  mkdir -p "$support" "$project" "$disk/照片 🙂" "$disk/한국" "$disk/$(printf 'gbk-\xb9\xfa')" \
    "$disk/acad.lsp" "$disk/back\\slash" "$disk/Users/li/Desktop"
  echo infection >"$support/acad.lsp"
  echo settings >"$support/acad.pgp"
  echo infection >"$project/acaddoc.lsp"
  echo drawing >"$project/平面图 1.dwg"
  echo infection >"$disk/照片 🙂/acad.fas"
  echo infection >"$disk/照片 🙂/ACAD.FAS"
  echo infection >"$disk/한국/Acad.Vlx"
  echo infection >"$disk/$(printf 'gbk-\xb9\xfa')/lcm.fas"
  echo infection >"$disk/back\\slash/acad.mnl"
  echo "a folder named like an infection file" >"$disk/acad.lsp/readme.txt"
  echo infection >"$disk/Users/li/Desktop/acad.sys"
  chmod 444 "$disk/Users/li/Desktop/acad.sys"
  mkdir -p "$disk/$(printf 'esc\033[2Jfolder')" && echo infection >"$disk/$(printf 'esc\033[2Jfolder')/acad.ini"
  mkdir -p "$disk/$(printf 'line\nbreak')" && echo infection >"$disk/$(printf 'line\nbreak')/winsys.ini"
  # A path of 3,000 bytes, made a folder at a time.
  (cd "$disk" && for level in $(seq 1 15); do mkdir "$(printf 'level%02d-%0190d' "$level" 0)" && cd "$_"; done &&
    echo infection >acad.chw)
  ln -s "$outside" "$disk/link-to-outside"
  ln -s ../outside/acad.lsp "$disk/Users/acadapp.lsp"     # a link bearing a name: goes as a link
  ln -s .. "$disk/Users/link-to-the-top"
  ln -s ../.. "$disk/Users/li/link-above-the-top"
  ln -s Users/li "$disk/link-inside"
}

case_windows_tree() {
  windows_tree
  local expected outside_before
  expected=$(infection_files "$disk")
  outside_before=$(snapshot "$outside")
  [ "$(count_infection_files "$disk")" -eq 12 ] || fail "the fixture has $(count_infection_files "$disk") infection files, not 12"

  local code=0
  run "$root/list.out" "$root/list.err" --list "$disk" || code=$?
  expect_code "--list" 1 $code
  [ "$(wc -l <"$root/list.out")" -eq 12 ] || fail "--list gave $(wc -l <"$root/list.out") lines, not 12"
  expect_in "--list" "$root/list.out" "$disk/Users/li/Documents/图纸/项目A/acaddoc.lsp"
  expect_in "--list: a control character escaped" "$root/list.out" 'esc\x1b[2Jfolder/acad.ini'
  expect_in "--list: a name that is no UTF-8 escaped" "$root/list.out" 'gbk-\xb9\xfa/lcm.fas'
  expect_in "--list: a line break escaped" "$root/list.out" 'line\x0abreak/winsys.ini'
  expect_in "--list counts" "$root/list.err" "12 files bearing an infection name"
  [ "$(infection_files "$disk")" = "$expected" ] || fail "--list changed the folder"

  code=0
  run "$root/clean.out" "$root/clean.err" --yes "$disk" || code=$?
  expect_code "the clean" 0 $code
  [ "$(count_infection_files "$disk")" -eq 0 ] || fail "left after the clean: $(infection_files "$disk")"
  [ "$(grep -c '病毒清除成功： d:\\' "$root/clean.out")" -eq 12 ] || fail "the log has not 12 success lines"
  expect_in "the log" "$root/clean.out" '病毒清除成功： d:\Users\li\Documents\图纸\项目A\acaddoc.lsp'
  expect_in "the log: a backslash in a name shows as a slash" "$root/clean.out" '病毒清除成功： d:\back/slash\acad.mnl'
  expect_in "the summary" "$root/clean.out" "全部文件扫描完毕！发现病毒一共12个，其中成功清除有：12个，清除失败有：0个！"
  expect_in "the report" "$root/clean.out" "12 files deleted"
  expect_in "the note" "$root/clean.err" "No Windows program runs from a mounted disk"
  if [ -n "$without_openat2" ]; then
    expect_in "the note of openat2 refused" "$root/clean.err" "openat2 is refused here"
  fi
  for kept in "Program Files/Autodesk/AutoCAD 2020/Support/acad.pgp" "Users/li/Documents/图纸/项目A/平面图 1.dwg" \
              acad.lsp/readme.txt link-to-outside Users/link-to-the-top link-inside; do
    [ -e "$disk/$kept" ] || [ -L "$disk/$kept" ] || fail "the clean removed $kept"
  done
  [ "$(snapshot "$outside")" = "$outside_before" ] || fail "something outside the folder changed"
  if grep -q $'\033' "$root/clean.out" "$root/clean.err" "$root/list.out" "$root/list.err"; then
    fail "an escape character reached the output"
  fi

  code=0
  run "$root/again.out" "$root/again.err" --list "$disk" || code=$?
  expect_code "--list after the clean" 0 $code
  [ ! -s "$root/again.out" ] || fail "--list after the clean listed: $(cat "$root/again.out")"
}

case_left_behind() {
  make_outside
  mkdir -p "$disk/closed" "$disk/unwritable" "$disk/fine"
  echo infection >"$disk/closed/acad.lsp"
  echo infection >"$disk/unwritable/acaddoc.lsp"
  echo infection >"$disk/unwritable/acad.lsp"   # a name the checks hold twice
  echo infection >"$disk/fine/acad.fas"
  if [ "$(id -u)" -ne 0 ]; then
    echo "needs root: to run the clean as nobody, and to mount a disk read-only" >&2
    exit 77
  fi
  chown -R nobody "$disk"
  chmod 000 "$disk/closed"
  chmod 555 "$disk/unwritable"
  local code=0
  setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all \
    "$program" --yes "$disk" >"$root/nobody.out" 2>"$root/nobody.err" </dev/null || code=$?
  expect_code "as nobody" 1 $code
  [ ! -e "$disk/fine/acad.fas" ] || fail "as nobody: a file it may delete stayed"
  [ -e "$disk/unwritable/acaddoc.lsp" ] || fail "as nobody: a file in an unwritable folder went"
  expect_in "as nobody" "$root/nobody.out" "$disk/unwritable/acaddoc.lsp"
  # Its own folders: what to change, not someone else to ask.
  expect_in "as nobody" "$root/nobody.out" "the folder is yours, but its mode (0555) does not let you delete in it: chmod u+w '$disk/unwritable', then run again"
  expect_in "as nobody" "$root/nobody.out" "$disk/closed/"
  expect_in "as nobody" "$root/nobody.out" "the folder is yours, but its mode (0000) keeps you out; nothing in it was searched: chmod u+rwx '$disk/closed', then run again"
  if grep -qF "as root" "$root/nobody.out"; then fail "as nobody: root is named for a folder nobody owns: $(grep -F 'as root' "$root/nobody.out")"; fi
  expect_in "as nobody: the log" "$root/nobody.out" '病毒清除失败： d:\unwritable\acaddoc.lsp'
  # A file that stays is tried and counted once, whatever name it bears.
  [ "$(grep -cF '病毒清除失败： d:\unwritable\acad.lsp' "$root/nobody.out")" -eq 1 ] ||
    fail "as nobody: acad.lsp was tried more than once"
  expect_in "as nobody: the counters" "$root/nobody.out" "发现病毒一共3个，其中成功清除有：1个，清除失败有：2个"
  # A folder it cannot read is tried and named once.
  [ "$(grep -c "$disk/closed/" "$root/nobody.out")" -eq 1 ] || fail "as nobody: the closed folder not named once"
  expect_in "as nobody" "$root/nobody.out" "1 folder was not searched"
  # Listing too names the folder it could not read.
  code=0
  setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all \
    "$program" --list "$disk" >"$root/nobody-list.out" 2>"$root/nobody-list.err" </dev/null || code=$?
  expect_code "--list as nobody" 1 $code
  expect_in "--list as nobody" "$root/nobody-list.err" "$disk/closed/"
  [ "$(grep -c "$disk/closed/" "$root/nobody-list.err")" -eq 1 ] || fail "--list as nobody: the closed folder not named once"

  # As root: a disk mounted read-only.
  chmod 755 "$disk/closed" "$disk/unwritable"
  mkdir -p "$disk/readonly-disk"
  mount -t tmpfs -o size=1m cadclean-test "$disk/readonly-disk"
  echo infection >"$disk/readonly-disk/acad.vlx"
  mount -o remount,ro "$disk/readonly-disk"
  code=0
  run "$root/ro.out" "$root/ro.err" --yes "$disk" || code=$?
  expect_code "a read-only disk" 1 $code
  expect_in "a read-only disk" "$root/ro.out" "$disk/readonly-disk/acad.vlx"
  expect_in "a read-only disk" "$root/ro.out" "the disk is mounted read-only"
  [ ! -e "$disk/closed/acad.lsp" ] || fail "as root: a file in a folder closed to others stayed"
  # Staying on one file system, the mounted disk is not entered, and said.
  code=0
  run "$root/xdev.out" "$root/xdev.err" --list --one-file-system "$disk" || code=$?
  expect_code "--one-file-system" 1 $code
  expect_in "--one-file-system" "$root/xdev.err" "$disk/readonly-disk/"
  expect_in "--one-file-system" "$root/xdev.err" "left alone as -x asks"
  umount "$disk/readonly-disk"
}

case_kernel_reasons() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "needs root: to set chattr flags, and to run the clean as nobody" >&2
    exit 77
  fi
  make_outside
  mkdir -p "$disk"
  # The flags need a file system that keeps them: the test folder's own, or
  # else an ext4 image of its own.
  : >"$root/probe"
  if chattr +i "$root/probe" 2>/dev/null; then
    chattr -i "$root/probe"
  else
    truncate -s 20M "$root/ext4.img"
    if ! mkfs.ext4 -q "$root/ext4.img" 2>/dev/null || ! mount -o loop "$root/ext4.img" "$disk" 2>/dev/null; then
      echo "needs a file system that keeps chattr flags: $root takes none, and an ext4 image could not be mounted" >&2
      exit 77
    fi
    rmdir "$disk/lost+found"
  fi
  local folder
  for folder in file-immutable file-append folder-immutable folder-append "it's a folder"; do
    mkdir -p "$disk/$folder"
    echo infection >"$disk/$folder/acad.lsp"
  done
  chown -R nobody "$disk"
  flagged=("$disk/file-immutable/acad.lsp" "$disk/file-append/acad.lsp" "$disk/folder-immutable"
           "$disk/folder-append" "$disk/it's a folder/acad.lsp")
  chattr +i "$disk/file-immutable/acad.lsp" "$disk/folder-immutable" "$disk/it's a folder/acad.lsp"
  chattr +a "$disk/file-append/acad.lsp" "$disk/folder-append"
  local reasons=(
    "the file is immutable: <who>chattr -i '$disk/file-immutable/acad.lsp', then run again"
    "the file is append-only: <who>chattr -a '$disk/file-append/acad.lsp', then run again"
    "its folder is immutable: <who>chattr -i '$disk/folder-immutable', then run again"
    "its folder is append-only: <who>chattr -a '$disk/folder-append', then run again"
    "the file is immutable: <who>chattr -i '$disk/it'\\''s a folder/acad.lsp', then run again"
  )
  local reason code=0
  # As nobody, in its own folders: only root clears a flag, and no mode is at fault.
  setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all \
    "$program" --yes "$disk" >"$root/nobody.out" 2>"$root/nobody.err" </dev/null || code=$?
  expect_code "flags, as nobody" 1 $code
  for reason in "${reasons[@]}"; do
    expect_in "flags, as nobody" "$root/nobody.out" "${reason/<who>/as root: }"
  done
  if grep -qE "chmod|not writable|FUSE" "$root/nobody.out"; then
    fail "flags, as nobody: a reason that is not the flag's: $(grep -E 'chmod|not writable|FUSE' "$root/nobody.out")"
  fi

  code=0
  run "$root/root.out" "$root/root.err" --yes "$disk" || code=$?
  expect_code "flags, as root" 1 $code
  for reason in "${reasons[@]}"; do
    expect_in "flags, as root" "$root/root.out" "${reason/<who>/}"
  done
  if grep -qE "FUSE|run again as root" "$root/root.out"; then
    fail "flags, as root: a reason that is not the flag's: $(grep -E 'FUSE|run again as root' "$root/root.out")"
  fi
  # The commands as printed, typed into a shell, clear the way.
  local command
  while read -r command; do
    bash -c "$command" || fail "the printed command failed: $command"
  done < <(grep -o "chattr -.*, then run again" "$root/root.out" | sed 's/, then run again$//')
  code=0
  run "$root/again.out" "$root/again.err" --yes "$disk" || code=$?
  expect_code "after the printed commands" 0 $code
  [ "$(count_infection_files "$disk")" -eq 0 ] || fail "left after the printed commands: $(infection_files "$disk")"

  # Root refused a folder it cannot enter on a disk that is no FUSE mount
  # (root without the capabilities that pass the modes): no FUSE to blame.
  mkdir -p "$root/closed"
  chmod 000 "$root/closed"
  if setpriv --bounding-set=-dac_override,-dac_read_search true 2>/dev/null; then
    code=0
    setpriv --bounding-set=-dac_override,-dac_read_search "$program" --list "$root/closed" \
      >"$root/closed.out" 2>"$root/closed.err" </dev/null || code=$?
    expect_code "a folder closed to root" 2 $code
    expect_in "a folder closed to root" "$root/closed.err" "Permission denied"
    if grep -qF FUSE "$root/closed.err"; then fail "a folder closed to root on no FUSE mount: $(cat "$root/closed.err")"; fi
  else
    echo "note: setpriv cannot drop capabilities here; the refusal to root is not checked"
  fi

  # A FUSE mount without allow_other, which the kernel closes to anyone but
  # the user who mounted it, root too (here: nobody, root in a user
  # namespace of its own): the top folder, and a mount below it.
  local as_other_root=(setpriv --reuid=nobody --regid=nogroup --clear-groups unshare -r)
  if ! command -v ntfs-3g >/dev/null || [ ! -c /dev/fuse ] || ! "${as_other_root[@]}" true 2>/dev/null; then
    echo "note: no ntfs-3g, /dev/fuse or user namespaces here; a FUSE mount closed to root is not checked"
    return
  fi
  mkdir -p "$root/fuse-top/closed"
  truncate -s 16M "$root/fuse.img"
  mkntfs -F -Q "$root/fuse.img" >/dev/null 2>&1
  ntfs-3g -o no_def_opts "$root/fuse.img" "$root/fuse-top/closed"
  local fuse_reason="a FUSE mount closed to everyone but the user who mounted it, root too"
  code=0
  "${as_other_root[@]}" "$program" --list "$root/fuse-top/closed" >"$root/fuse.out" 2>"$root/fuse.err" </dev/null || code=$?
  expect_code "a FUSE mount closed to root" 2 $code
  expect_in "a FUSE mount closed to root" "$root/fuse.err" "a disk a user mounted through FUSE is closed to everyone else"
  code=0
  "${as_other_root[@]}" "$program" --list "$root/fuse-top" >"$root/fuse-below.out" 2>"$root/fuse-below.err" </dev/null || code=$?
  expect_code "a FUSE mount closed to root, below the folder" 1 $code
  expect_in "a FUSE mount closed to root, below the folder" "$root/fuse-below.err" "$fuse_reason"
  umount "$root/fuse-top/closed"
}

case_interrupt() {
  make_outside
  local folder
  for folder in $(seq -w 1 3000); do mkdir -p "$disk/f$folder" && : >"$disk/f$folder/acad.lsp"; done
  local total=3000

  # At the question: nothing changes.
  python3 - "$program" "$disk" >"$root/question.log" 2>&1 <<'PYTHON' || fail "Ctrl-C at the question: $(cat "$root/question.log")"
import os, pty, sys, time
program, disk = sys.argv[1], sys.argv[2]
pid, terminal = pty.fork()
if pid == 0:
    os.execv(program, [program, disk])
output = b""
while b"Type yes" not in output:
    output += os.read(terminal, 4096)
os.write(terminal, b"\x03")
while True:
    try:
        chunk = os.read(terminal, 4096)
    except OSError:
        break
    if not chunk:
        break
    output += chunk
_, status = os.waitpid(pid, 0)
code = os.waitstatus_to_exitcode(status)
if code != 130 or b"nothing was changed" not in output:
    sys.exit(f"exit code {code}, output {output!r}")
PYTHON
  [ "$(find "$disk" -name acad.lsp | wc -l)" -eq $total ] || fail "Ctrl-C at the question: files were deleted"

  # In the middle of the walk: the stop report, what was deleted so far, and
  # nothing deleted after.
  ${without_openat2:+"$without_openat2"} "$program" --yes "$disk" >"$root/walk.out" 2>"$root/walk.err" </dev/null &
  local pid=$!
  while ! grep -q '病毒清除成功' "$root/walk.out" 2>/dev/null && kill -0 $pid 2>/dev/null; do sleep 0.01; done
  kill -INT $pid 2>/dev/null || true
  local code=0
  wait $pid || code=$?
  expect_code "Ctrl-C in the walk" 130 $code
  local left deleted logged
  left=$(find "$disk" -name acad.lsp | wc -l)
  sleep 0.2
  [ "$(find "$disk" -name acad.lsp | wc -l)" -eq "$left" ] || fail "files went after the program ended"
  deleted=$((total - left))
  logged=$(grep -c '病毒清除成功' "$root/walk.out" || true)
  [ "$deleted" -gt 0 ] && [ "$deleted" -lt $total ] || fail "Ctrl-C in the walk: $deleted of $total deleted (the test stops too late or too early)"
  [ "$logged" -eq "$deleted" ] || fail "Ctrl-C in the walk: $deleted deleted, $logged logged"
  expect_in "Ctrl-C in the walk: the stop report" "$root/walk.out" "您手动终止了查杀，运行停止...耗时："
  expect_in "Ctrl-C in the walk: the summary" "$root/walk.err" "stopped by Ctrl-C: $deleted files deleted before the stop"
}

case_swap_race() {
  make_outside
  local folder
  for folder in $(seq -w 1 400); do mkdir -p "$disk/f$folder/sub"; done
  local swapped=()
  for folder in $(seq 10 20 399); do swapped+=("f$(printf %03d "$folder")"); done
  local outside_before
  outside_before=$(snapshot "$outside")
  local round swapper code left
  for round in $(seq 1 10); do
    # Put back between rounds, with nothing swapping: a file made through
    # a swapped link would land outside.
    for folder in $(seq -w 1 400); do : >"$disk/f$folder/sub/acad.lsp"; done
    # Swaps folders for links to outside and back, every half millisecond.
    # Rounds 1 to 5 swap from before the clean starts: a folder may be a
    # link when its parent is read, and then the clean never meets it as a
    # folder. Rounds 6 to 10 begin once the clean has deleted a file, so
    # after every parent was read: a folder is met, and then entered or
    # named as not searched.
    local wait_for=
    [ "$round" -le 5 ] || wait_for=$root/race.out
    rm -f "$root/race.out" "$root/swapping"
    python3 - "$disk" "$root" "$outside" "$wait_for" "${swapped[@]}" <<'PYTHON' &
import os, signal, sys, time
disk, root, outside, wait_for = sys.argv[1:5]
folders = sys.argv[5:]
stop = False
def on_term(*_):
    global stop
    stop = True
signal.signal(signal.SIGTERM, on_term)
def clean_has_deleted():
    try:
        with open(wait_for, "rb") as log:
            return "病毒清除成功".encode() in log.read()
    except FileNotFoundError:
        return False
if wait_for:
    open(f"{root}/swapping", "w").close()
    while not stop and not clean_has_deleted():
        time.sleep(0.0002)
started = bool(wait_for)
while not stop:
    for folder in folders:
        os.rename(f"{disk}/{folder}/sub", f"{root}/moved-{folder}")
        os.symlink(outside, f"{disk}/{folder}/sub")
    if not started:
        open(f"{root}/swapping", "w").close()
        started = True
    time.sleep(0.0005)
    for folder in folders:
        os.unlink(f"{disk}/{folder}/sub")
        os.rename(f"{root}/moved-{folder}", f"{disk}/{folder}/sub")
    time.sleep(0.0005)
PYTHON
    swapper=$!
    while [ ! -e "$root/swapping" ] && kill -0 $swapper 2>/dev/null; do sleep 0.01; done
    rm -f "$root/swapping"
    code=0
    run "$root/race.out" "$root/race.err" --yes "$disk" || code=$?
    kill -TERM $swapper
    wait $swapper || fail "the swapper failed"
    # Every folder is back.
    left=$(count_infection_files "$disk")
    if [ $code -eq 0 ] && [ "$left" -ne 0 ]; then
      if [ "$round" -gt 5 ]; then
        fail "round $round: exit code 0 with $left files left"
      else
        for folder in "${swapped[@]}"; do rm -f "$disk/$folder/sub/acad.lsp"; done
        [ "$(count_infection_files "$disk")" -eq 0 ] || fail "round $round: exit code 0 with files left where nothing swapped"
      fi
    fi
    if [ $code -eq 1 ] && ! grep -q "not searched" "$root/race.out"; then
      grep -q "still there" "$root/race.out" || fail "round $round: exit code 1 with no reason given"
    fi
  done
  [ "$(snapshot "$outside")" = "$outside_before" ] || fail "something outside changed while folders were swapped for links"
}

case_random_trees() {
  python3 "$here/random_tree.py" "$root" "$program" ${without_openat2:+--runner "$without_openat2"} || fail "random trees"
}

case_ntfs() {
  if [ "$(id -u)" -ne 0 ] || ! command -v ntfs-3g >/dev/null || [ ! -c /dev/fuse ] || ! command -v setfattr >/dev/null; then
    echo "needs root, ntfs-3g, setfattr and /dev/fuse" >&2
    exit 77
  fi
  make_outside
  truncate -s 64M "$root/disk.img"
  mkntfs -F -Q "$root/disk.img" >/dev/null
  mkdir -p "$disk"
  ntfs-3g "$root/disk.img" "$disk"
  mkdir -p "$disk/Windows/System32" "$disk/Users/li/图纸"
  echo infection >"$disk/Users/li/图纸/acad.fas"
  echo infection >"$disk/Users/li/图纸/ACAD.FAS"
  echo infection >"$disk/Users/li/acaddoc.lsp"
  setfattr -n system.ntfs_attrib_be -v 0x00000001 "$disk/Users/li/acaddoc.lsp"
  echo infection >"$disk/Windows/System32/fsutk.dll"
  echo drawing >"$disk/Users/li/图纸/plan.dwg"
  ln -s "$outside" "$disk/Users/link-to-outside"
  local outside_before code=0
  outside_before=$(snapshot "$outside")
  run "$root/ntfs-list.out" "$root/ntfs-list.err" --list "$disk" || code=$?
  expect_code "NTFS --list" 1 $code
  [ "$(wc -l <"$root/ntfs-list.out")" -eq 4 ] || fail "NTFS --list: $(cat "$root/ntfs-list.out")"
  code=0
  run "$root/ntfs.out" "$root/ntfs.err" --yes "$disk" || code=$?
  expect_code "NTFS clean" 0 $code
  [ "$(count_infection_files "$disk")" -eq 0 ] || fail "NTFS: left $(infection_files "$disk")"
  [ -e "$disk/Users/li/图纸/plan.dwg" ] || fail "NTFS: a drawing went"
  [ "$(snapshot "$outside")" = "$outside_before" ] || fail "NTFS: something outside changed"
  umount "$disk"
}

# Each mount below the folder, what the report says of it (one line names
# the folder, the next gives the reason), with and without -x.
mount_rows=(
  # path below the folder     reason without -x               reason with -x
  "kernel/proc|kernel's own file systems|left alone as -x asks"
  "kernel/sys|kernel's own file systems|left alone as -x asks"
  "kernel/dev|kernel's own file systems|left alone as -x asks"
  "loops/root|file system loop|left alone as -x asks"
  "loops/self|file system loop|left alone as -x asks"
  "a/b/c/a-again|file system loop|left alone as -x asks"
  "a/b/parent-again|file system loop|left alone as -x asks"
  "xdev/tmpfs||left alone as -x asks"
  "xdev/bound||left alone as -x asks"
)

case_mounts_below() {
  make_outside
  mkdir -p "$disk/kernel/proc" "$disk/kernel/sys" "$disk/kernel/dev" "$disk/loops/root" "$disk/loops/self" \
    "$disk/a/b/c/a-again" "$disk/a/b/parent-again" "$disk/src" "$disk/xdev/tmpfs" "$disk/xdev/bound"
  echo infection >"$disk/acad.lsp"
  echo infection >"$disk/a/b/acaddoc.lsp"
  echo infection >"$disk/src/acad.fas"
  mount -t proc proc "$disk/kernel/proc"
  mount -t sysfs sysfs "$disk/kernel/sys"
  mount -t devtmpfs devtmpfs "$disk/kernel/dev"
  mount --bind / "$disk/loops/root"
  mount --bind "$disk" "$disk/loops/self"
  mount --bind "$disk/a" "$disk/a/b/c/a-again"
  mount --bind "$root" "$disk/a/b/parent-again"
  mount -t tmpfs -o size=1m cadclean-test "$disk/xdev/tmpfs"
  echo infection >"$disk/xdev/tmpfs/acad.vlx"
  mount --bind "$disk/src" "$disk/xdev/bound"
  local outside_before row path without_x with_x code
  outside_before=$(snapshot "$outside")

  code=0
  run "$root/list.out" "$root/list.err" --list "$disk" || code=$?
  expect_code "--list over mounts" 1 $code
  printf '%s\n' "$disk/a/b/acaddoc.lsp" "$disk/acad.lsp" "$disk/src/acad.fas" "$disk/xdev/bound/acad.fas" \
    "$disk/xdev/tmpfs/acad.vlx" >"$root/list.expected"
  LC_ALL=C sort "$root/list.out" | diff "$root/list.expected" - >"$root/list.diff" ||
    { fail "--list over mounts listed otherwise:"; sed 's/^/    /' "$root/list.diff"; }
  code=0
  run "$root/xdev.out" "$root/xdev.err" --list -x "$disk" || code=$?
  expect_code "--list -x over mounts" 1 $code
  printf '%s\n' "$disk/a/b/acaddoc.lsp" "$disk/acad.lsp" "$disk/src/acad.fas" >"$root/xdev.expected"
  LC_ALL=C sort "$root/xdev.out" | diff "$root/xdev.expected" - >"$root/xdev.diff" ||
    { fail "--list -x over mounts listed otherwise:"; sed 's/^/    /' "$root/xdev.diff"; }
  for row in "${mount_rows[@]}"; do
    IFS='|' read -r path without_x with_x <<<"$row"
    if [ -n "$without_x" ]; then
      [ "$(grep -cxF "  $disk/$path/" "$root/list.err")" -eq 1 ] || fail "--list: $path not named once"
      grep -A1 -xF "  $disk/$path/" "$root/list.err" | grep -qF "$without_x" || fail "--list: $path not said to be $without_x"
    fi
    [ "$(grep -cxF "  $disk/$path/" "$root/xdev.err")" -eq 1 ] || fail "--list -x: $path not named once"
    grep -A1 -xF "  $disk/$path/" "$root/xdev.err" | grep -qF "$with_x" || fail "--list -x: $path not said to be $with_x"
  done

  # The clean, the bind of / taken away first: were it entered, the clean
  # would reach the whole machine.
  umount "$disk/loops/root"
  code=0
  run "$root/clean.out" "$root/clean.err" --yes "$disk" || code=$?
  expect_code "the clean over mounts" 1 $code
  for gone in acad.lsp a/b/acaddoc.lsp src/acad.fas xdev/tmpfs/acad.vlx; do
    [ ! -e "$disk/$gone" ] || fail "the clean over mounts left $gone"
  done
  expect_in "the clean over mounts" "$root/clean.out" "file system loop"
  [ "$(snapshot "$outside")" = "$outside_before" ] || fail "something outside changed through a mount below"
}

case_deep_chain() {
  make_outside
  mkdir -p "$disk"
  # Made a folder at a time, relative to the one before: no path of it is
  # ever given whole (it is some 40,000 bytes long).
  python3 - "$disk" <<'PYTHON'
import os, sys
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_DIRECTORY)
for depth in range(1, 20001):
    os.mkdir("d", dir_fd=fd)
    inner = os.open("d", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
    os.close(fd)
    fd = inner
    if depth in (10000, 20000):
        os.close(os.open("acad.lsp", os.O_CREAT | os.O_WRONLY, 0o644, dir_fd=fd))
PYTHON
  local code=0
  run "$root/list.out" "$root/list.err" --list "$disk" || code=$?
  expect_code "--list down the chain" 1 $code
  [ "$(wc -l <"$root/list.out")" -eq 2 ] || fail "--list down the chain listed $(wc -l <"$root/list.out") files, not 2"
  code=0
  run "$root/clean.out" "$root/clean.err" --yes "$disk" || code=$?
  expect_code "the clean down the chain" 0 $code
  expect_in "the clean down the chain" "$root/clean.out" "2 files deleted"
  [ "$(count_infection_files "$disk")" -eq 0 ] || fail "the clean down the chain left a file"
}

case "$case_name" in
  windows-tree) case_windows_tree ;;
  left-behind) case_left_behind ;;
  kernel-reasons) case_kernel_reasons ;;
  interrupt) case_interrupt ;;
  swap-race) case_swap_race ;;
  random-trees) case_random_trees ;;
  ntfs) case_ntfs ;;
  mounts-below) case_mounts_below ;;
  deep-chain) case_deep_chain ;;
  *) echo "clean-folder-test: unknown case $case_name" >&2; exit 2 ;;
esac
if [ $failures -gt 0 ]; then
  echo "$case_name: $failures failed"
  exit 1
fi
echo "$case_name: passed"
