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
#   pipes          standard output closed early (head, a reader that quits):
#                  a stop, exit 141, the count on standard error, no deletion
#                  after it
#   stalled-reader standard output read by a reader that stops reading
#                  (--list, --list -0, --json, a clean with --json and
#                  without): SIGTERM, then a second, ends the program
#   second-signal  Ctrl-C and at once a second signal: every deletion counted
#                  on standard error and logged
#   names          one line for one name: --list and the log keep apart
#                  names that once printed alike, --list --null gives back
#                  every path byte for byte, no escape codes for TERM=dumb
#   fuse-hang      a FUSE daemon stopped mid-walk: the program names the
#                  folder it waits on, and what frees it; --list -x leaves
#                  the mount alone without opening it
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
fuse_daemon=
fuse_connection=
flagged=()  # what holds a chattr flag, cleared before anything is removed
cleanup() {
  # A FUSE daemon a case stopped is let go, and its mount aborted, first:
  # nothing below would end while it hangs.
  if [ -n "$fuse_daemon" ]; then kill -CONT "$fuse_daemon" 2>/dev/null || true; fi
  if [ -n "$fuse_connection" ] && [ -e "/sys/fs/fuse/connections/$fuse_connection/abort" ]; then
    echo 1 >"/sys/fs/fuse/connections/$fuse_connection/abort" 2>/dev/null || true
  fi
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
  [ "$(grep -c '病毒清除成功： c:\\' "$root/clean.out")" -eq 12 ] || fail "the log has not 12 success lines"
  expect_in "the log" "$root/clean.out" '病毒清除成功： c:\Users\li\Documents\图纸\项目A\acaddoc.lsp'
  expect_in "the log: a backslash in a name shows as a slash" "$root/clean.out" '病毒清除成功： c:\back/slash\acad.mnl'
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
  expect_in "as nobody: the log" "$root/nobody.out" '病毒清除失败： c:\unwritable\acaddoc.lsp'
  # Windows' advice (run again in safe mode) is no use on Linux: the report
  # says what to do for each file.
  if grep -q "安全模式" "$root/nobody.out" "$root/nobody.err"; then fail "as nobody: Windows' safe mode is advised"; fi
  # A file that stays is tried and counted once, whatever name it bears.
  [ "$(grep -cF '病毒清除失败： c:\unwritable\acad.lsp' "$root/nobody.out")" -eq 1 ] ||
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
  mkdir -p "$disk" && (cd "$disk" && seq -w 1 3000 | sed 's/^/f/' | xargs mkdir -p)
  for folder in $(seq -w 1 3000); do : >"$disk/f$folder/acad.lsp"; done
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
  mkdir -p "$disk" && (cd "$disk" && seq -w 1 400 | sed 's|^\(.*\)$|f\1/sub|' | xargs mkdir -p)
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
  # Fewer trees under a sanitizer (CADCLEAN_RANDOM_TREES), each still
  # cleaned in turn at -j 0, 1, 4 and 64.
  python3 "$here/random_tree.py" "$root" "$program" ${without_openat2:+--runner "$without_openat2"} \
    ${CADCLEAN_RANDOM_TREES:+--trees "$CADCLEAN_RANDOM_TREES"} || fail "random trees"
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

# A folder of TOTAL infection files, one to a folder, for the cases that
# stop a clean in its middle.
many_infections() {  # TOTAL [FOLDER-NAME-SUFFIX]
  local folder
  mkdir -p "$disk" && (cd "$disk" && seq -w 1 "$1" | sed "s|^\(.*\)\$|f\1${2:-}|" | xargs mkdir -p)
  for folder in $(seq -w 1 "$1"); do : >"$disk/f$folder${2:-}/acad.lsp"; done
}
left_count() { find "$disk" -name acad.lsp | wc -l; }
# The count a stop's note on standard error gives, or "none".
reported_count() {  # ERR-FILE
  grep -oE '[0-9]+ files? deleted' "$1" | head -1 | grep -oE '^[0-9]+' || echo none
}

case_stalled_reader() {
  make_outside
  many_infections 1000 /a-folder-name-long-enough-to-fill-a-pipe-soon
  local arguments
  for arguments in "--list" "--list -0" "--list --json" "--yes --json" "--yes"; do
    # shellcheck disable=SC2086
    python3 - "$root/stalled.err" ${without_openat2:+"$without_openat2"} "$program" $arguments "$disk" <<'PYTHON' ||
import fcntl, os, signal, subprocess, sys, termios, time, array
err_path, command = sys.argv[1], sys.argv[2:]
read_end, write_end = os.pipe()
with open(err_path, "wb") as err:
    program = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=write_end, stderr=err)
os.close(write_end)
def pending():
    count = array.array("i", [0])
    fcntl.ioctl(read_end, termios.FIONREAD, count)
    return count[0]
# The reader stops reading: the program fills the pipe and waits in write.
before, still = -1, 0
while still < 5 and program.poll() is None:
    time.sleep(0.1)
    now = pending()
    still = still + 1 if now == before and now > 0 else 0
    before = now
if program.poll() is not None:
    sys.exit(f"it ended before the pipe was full (exit code {program.returncode})")
def ended(limit):
    # The limit only keeps a held program from hanging the test.
    try:
        program.wait(limit)
        return True
    except subprocess.TimeoutExpired:
        return False
program.send_signal(signal.SIGTERM)
if not ended(5):
    program.send_signal(signal.SIGTERM)
    if not ended(20):
        program.kill()
        program.wait()
        sys.exit("two SIGTERMs did not end a program whose reader stopped reading")
if program.returncode != 143:
    sys.exit(f"exit code {program.returncode}, expected 143")
PYTHON
      fail "a reader that stops reading, $arguments: $(tail -c 1000 "$root/stalled.err")"
    grep -qE "stopped by SIGTERM|ended at once by a second SIGTERM" "$root/stalled.err" ||
      fail "a reader that stops reading, $arguments: the stop not said: $(tail -c 1000 "$root/stalled.err")"
    [ "$(cat "$outside/acad.lsp")" = '(princ "outside")' ] || fail "a reader that stops reading, $arguments: outside changed"
    if [ "${arguments#--yes}" != "$arguments" ]; then
      rm -rf "$disk"
      many_infections 1000 /a-folder-name-long-enough-to-fill-a-pipe-soon
    fi
  done
}

case_pipes() {
  make_outside
  # Log lines longer than a pipe holds, many times over: the clean cannot
  # end before the reader quits.
  local total=2000
  many_infections $total "-$(printf '%0150d' 0)"

  # A reader that keeps the first lines and quits (head), and one that
  # closes its end after one read (a pager quit early).
  local reader
  for reader in "head -12" "python3 -c 'import os; os.read(0, 64); os.close(0); import time; time.sleep(0.5)'"; do
    local code=0 left before
    before=$(left_count)
    set +e
    ${without_openat2:+"$without_openat2"} "$program" --yes "$disk" 2>"$root/pipe.err" </dev/null | eval "$reader" >"$root/pipe.out"
    code=${PIPESTATUS[0]}
    set -e
    left=$(left_count)
    sleep 0.2
    [ "$(left_count)" -eq "$left" ] || fail "$reader: files went after the program ended"
    expect_code "$reader: a closed standard output" 141 $code
    expect_in "$reader: the stop on standard error" "$root/pipe.err" "stopped by a closed standard output"
    [ "$(reported_count "$root/pipe.err")" = "$((before - left))" ] ||
      fail "$reader: $((before - left)) deleted, standard error says: $(cat "$root/pipe.err")"
    [ "$left" -gt 0 ] || fail "$reader: the clean went on to the end after its output closed"
  done

  # A reader gone before the first line: --list and the clean stop at
  # once, the clean before any deletion.
  local mode
  for mode in --list --yes; do
    local code=0 before
    before=$(left_count)
    [ "$before" -gt 0 ] || fail "$mode into a closed pipe: no file left to try it on"
    python3 - "$program" "$mode" "$disk" "$root/closed.err" ${without_openat2:+"$without_openat2"} <<'PYTHON' || code=$?
import os, subprocess, sys
program, mode, disk, err = sys.argv[1:5]
runner = sys.argv[5:]
reading, writing = os.pipe()
os.close(reading)
with open(err, "wb") as note:
    result = subprocess.run(runner + [program, mode, disk], stdout=writing, stderr=note, stdin=subprocess.DEVNULL)
sys.exit(result.returncode)
PYTHON
    expect_code "$mode into a closed pipe" 141 $code
    [ "$(left_count)" -eq "$before" ] || fail "$mode into a closed pipe: files went"
    if [ "$mode" = --list ]; then
      expect_in "--list into a closed pipe" "$root/closed.err" "the list is incomplete; nothing was changed"
    else
      expect_in "a clean into a closed pipe" "$root/closed.err" "0 files deleted before the stop"
    fi
  done
}

case_second_signal() {
  make_outside
  local total=3000 round ended_at_once=0
  many_infections $total
  # Ctrl-C, and a second signal right after it: the second ends the program
  # at once, and standard error still says how many files went; the log, on
  # a file, has a line for each. The program is held (SIGSTOP) while both are
  # sent, so that both wait for it and come one right after the other: every
  # round is ended by the second, wherever the walk was.
  for round in 1 2 3; do
    local before
    before=$(left_count)
    python3 - "$program" "$disk" "$root/signal.out" "$root/signal.err" ${without_openat2:+"$without_openat2"} <<'PYTHON' || fail "second signal: the run failed"
import os, pty, signal, sys, time
program, disk, out, err = sys.argv[1:5]
runner = sys.argv[5:]
log_file = os.open(out, os.O_WRONLY | os.O_CREAT | os.O_TRUNC)
note_file = os.open(err, os.O_WRONLY | os.O_CREAT | os.O_TRUNC)
pid, terminal = pty.fork()
if pid == 0:
    os.dup2(log_file, 1)
    os.dup2(note_file, 2)
    os.execv((runner or [program])[0], runner + [program, "--yes", disk])
while True:
    with open(out, "rb") as log:
        if "病毒清除成功".encode() in log.read():
            break
    time.sleep(0.005)
os.kill(pid, signal.SIGSTOP)
os.waitpid(pid, os.WUNTRACED)
# As Ctrl-C on the terminal sends it, but at once: the terminal's own
# SIGINT would come when the kernel's terminal work gets to it.
os.kill(pid, signal.SIGINT)
os.kill(pid, signal.SIGTERM)
os.kill(pid, signal.SIGCONT)
_, status = os.waitpid(pid, 0)
code = os.waitstatus_to_exitcode(status)
if code not in (130, 143):
    sys.exit(f"exit code {code}")
PYTHON
    local left deleted logged reported
    left=$(left_count)
    deleted=$((before - left))
    logged=$(grep -c '病毒清除成功' "$root/signal.out" || true)
    reported=$(reported_count "$root/signal.err")
    if grep -q "ended at once by a second" "$root/signal.err"; then
      ended_at_once=$((ended_at_once + 1))
      # The one deletion whose line may not have been written yet is named.
      if grep -q "perhaps without its line in the log" "$root/signal.err" && [ "$logged" -eq $((deleted - 1)) ]; then
        logged=$deleted
      fi
    fi
    [ "$reported" = "$deleted" ] || fail "round $round: $deleted deleted, standard error says: $(cat "$root/signal.err")"
    [ "$logged" -eq "$deleted" ] || fail "round $round: $deleted deleted, $logged logged"
    [ "$deleted" -gt 0 ] || fail "round $round: nothing deleted before the signals"
  done
  [ $ended_at_once = 3 ] || fail "$((3 - ended_at_once)) of 3 rounds stopped at the first signal, not ended by the second"
}

case_names() {
  make_outside
  # Pairs of paths that once printed alike, and every kind of byte a name
  # may hold that a terminal would act on.
  local names=("x$(printf '\033')y" "x/x1by" "a\\x1b" "a$(printf '\033')" "back\\slash" "$(printf 'line\nbreak')"
               "$(printf 'gbk-\xb9\xfa')" "$(printf 'rtl\xe2\x80\xaeexe.dwg')" "$(printf 'zero\xe2\x80\x8bwidth')" " lead space"
               "trail space " "$(printf '\\\\')")
  local name
  for name in "${names[@]}"; do mkdir -p "$disk/$name" && echo infection >"$disk/$name/acad.lsp"; done
  local total=${#names[@]}

  local code=0
  run "$root/list.out" "$root/list.err" --list "$disk" || code=$?
  expect_code "--list" 1 $code
  [ "$(sort -u "$root/list.out" | wc -l)" -eq $total ] || fail "--list: $total files, these lines: $(cat "$root/list.out")"
  expect_in "--list: a name's backslash" "$root/list.out" "$disk/a\\\\x1b/acad.lsp"
  expect_in "--list: an escape character" "$root/list.out" "$disk/a\\x1b/acad.lsp"
  expect_in "--list: right-to-left override" "$root/list.out" 'rtl\xe2\x80\xaeexe.dwg/acad.lsp'

  # --null: the paths as find gives them, byte for byte, through xargs -0
  # and read -d ''.
  code=0
  run "$root/null.out" "$root/null.err" --list --null "$disk" || code=$?
  expect_code "--list --null" 1 $code
  local expected
  expected=$(find "$disk" -name acad.lsp -print0 | sort -z | od -An -c)
  [ "$(xargs -0 printf '%s\0' <"$root/null.out" | sort -z | od -An -c)" = "$expected" ] ||
    fail "--list --null through xargs -0 is not what find -print0 gives"
  local path read_back=()
  while IFS= read -r -d '' path; do
    [ -f "$path" ] || fail "--list --null: read -d '' gives a path that is no file: $path"
    read_back+=("$path")
  done <"$root/null.out"
  [ ${#read_back[@]} -eq $total ] || fail "--list --null: read -d '' gives ${#read_back[@]} paths, not $total"

  # The log: one line for each file too.
  code=0
  run "$root/clean.out" "$root/clean.err" --yes "$disk" || code=$?
  expect_code "the clean" 0 $code
  [ "$(grep '病毒清除成功' "$root/clean.out" | sort -u | wc -l)" -eq $total ] ||
    fail "the log: $total files, these lines: $(grep '病毒清除成功' "$root/clean.out")"
  expect_in "the log: an escape character" "$root/clean.out" '病毒清除成功： c:\x\\x1by\acad.lsp'
  expect_in "the log: a name like an escape" "$root/clean.out" '病毒清除成功： c:\x\x1by\acad.lsp'
  if grep -q $'\033' "$root/clean.out" "$root/clean.err" "$root/list.out" "$root/list.err"; then
    fail "an escape character reached the output"
  fi
  if grep -q $'\xe2\x80\xae' "$root/clean.out" "$root/list.out"; then fail "a right-to-left override reached the output"; fi

  # The progress line on a terminal: erased with ESC [ K where the terminal
  # is known to take it, with spaces where it is not known, and not drawn
  # at all for TERM=dumb or no TERM.
  mkdir -p "$disk/many" && (cd "$disk/many" && seq -w 1 3000 | sed 's/^/f/' | xargs mkdir)
  python3 - "$program" "$disk" <<'PYTHON' || fail "the progress line: $(cat "$root/progress.log" 2>/dev/null)"
import os, pty, sys
program, disk = sys.argv[1:3]
rows = [("xterm-256color", True, True), ("some-unknown-terminal", False, True), ("dumb", False, False), (None, False, False)]
failures = []
for term, erase_sequence, carriage_return in rows:
    pid, terminal = pty.fork()
    if pid == 0:
        env = {key: value for key, value in os.environ.items() if key != "TERM"}
        if term is not None:
            env["TERM"] = term
        os.dup2(os.open(os.devnull, os.O_WRONLY), 1)
        os.execve(program, [program, "--list", disk], env)
    output = b""
    while True:
        try:
            chunk = os.read(terminal, 65536)
        except OSError:
            break
        if not chunk:
            break
        output += chunk
    os.waitpid(pid, 0)
    if (b"\x1b" in output) != erase_sequence:
        failures.append(f"TERM={term}: escape character {'missing' if erase_sequence else 'sent'}: {output[-300:]!r}")
    if (b"\r\xe6\x89\xab" in output) != carriage_return:
        failures.append(f"TERM={term}: progress line {'missing' if carriage_return else 'drawn'}: {output[-300:]!r}")
if failures:
    sys.exit("\n".join(failures))
PYTHON
}

case_fuse_hang() {
  if [ "$(id -u)" -ne 0 ] || ! command -v ntfs-3g >/dev/null || [ ! -c /dev/fuse ] || [ ! -d /sys/fs/fuse/connections ]; then
    echo "needs root, ntfs-3g, /dev/fuse and /sys/fs/fuse/connections" >&2
    exit 77
  fi
  make_outside
  mkdir -p "$disk/a-first" "$disk/ntfs"
  echo infection >"$disk/a-first/acad.lsp"
  truncate -s 16M "$root/hang.img"
  mkntfs -F -Q "$root/hang.img" >/dev/null 2>&1
  ntfs-3g "$root/hang.img" "$disk/ntfs"
  mkdir -p "$disk/ntfs/Users"
  echo infection >"$disk/ntfs/Users/acad.lsp"
  local device
  device=$(findmnt -rno MAJ:MIN --mountpoint "$disk/ntfs")
  fuse_connection=${device#*:}
  fuse_daemon=$(pgrep -f -- "ntfs-3g $root/hang.img" | head -1)
  [ -n "$fuse_daemon" ] || { fail "the ntfs-3g daemon of the test's image is not found"; return; }
  kill -STOP "$fuse_daemon"

  # On a terminal: the progress line names the folder waited on; Ctrl-C
  # asks to stop, and a line on standard error says what holds it and what
  # frees it; a second Ctrl-C then ends the program. Once with the folder
  # read ahead by a thread that the kernel holds while the clean's own
  # thread waits for it, once with the clean's own thread held (-j 0).
  local threads
  for threads in 4 0; do
    echo infection >"$disk/a-first/acad.lsp"
    python3 - "$program" "$disk" "$root/hang.out" "$root/hang.tty" "$threads" <<'PYTHON' || fail "a hung FUSE mount, -j $threads: $(tail -c 2000 "$root/hang.tty" | cat -v)"
import os, pty, select, signal, sys, termios, time
program, disk, out, transcript, threads = sys.argv[1:6]
log_file = os.open(out, os.O_WRONLY | os.O_CREAT | os.O_TRUNC)
pid, terminal = pty.fork()
if pid == 0:
    os.dup2(log_file, 1)
    os.environ["TERM"] = "xterm"
    os.execv(program, [program, "--yes", "-j", threads, disk])
# Wide enough for the whole folder on the progress line.
termios.tcsetwinsize(terminal, (24, 200))
output = b""
def read_until(wanted, limit):
    # The limit only keeps a broken program from hanging the test.
    global output
    end = time.monotonic() + limit
    while wanted not in output and time.monotonic() < end:
        ready, _, _ = select.select([terminal], [], [], 0.2)
        if ready:
            try:
                output += os.read(terminal, 65536)
            except OSError:
                return False
    with open(transcript, "wb") as copy:
        copy.write(output)
    return wanted in output
folder = f"on {disk}/ntfs/".encode()
if not read_until(b"waiting ", 30) or not read_until(folder, 5):
    os.kill(pid, signal.SIGKILL)
    sys.exit("the progress line never named the folder waited on")
os.write(terminal, b"\x03")
if not read_until(b"the stop waits on", 30):
    os.kill(pid, signal.SIGKILL)
    sys.exit("no line on standard error about the stop that waits")
os.write(terminal, b"\x03")
ended = False
end = time.monotonic() + 30
while time.monotonic() < end:
    done, status = os.waitpid(pid, os.WNOHANG)
    if done:
        ended = True
        break
    read_until(b"\0", 0.2)
if not ended:
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    sys.exit("a second Ctrl-C did not end the program held by the kernel")
PYTHON
    expect_in "a hung FUSE mount, -j $threads: what frees it" "$root/hang.tty" "umount -l $disk/ntfs"
    expect_in "a hung FUSE mount, -j $threads: its connection" "$root/hang.tty" "echo 1 > /sys/fs/fuse/connections/$fuse_connection/abort"
    expect_in "a hung FUSE mount, -j $threads: the count" "$root/hang.tty" "1 file deleted so far"
    expect_in "a hung FUSE mount, -j $threads: the log" "$root/hang.out" '病毒清除成功： c:\a-first\acad.lsp'
  done
  # -x leaves the mount alone without opening it, with openat2 and without:
  # its stopped program holds nothing.
  local code=0
  timeout -s KILL 60 ${without_openat2:+"$without_openat2"} "$program" --list -x "$disk" \
    >"$root/x.out" 2>"$root/x.err" </dev/null || code=$?
  [ $code -ne 137 ] || fail "--list -x held by a hung FUSE mount below, which it leaves alone"
  expect_in "--list -x by a hung FUSE mount" "$root/x.err" "left alone as -x asks"
  kill -CONT "$fuse_daemon"
  fuse_daemon=
  umount "$disk/ntfs"
  # Its number may go to another mount now.
  fuse_connection=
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
  pipes) case_pipes ;;
  stalled-reader) case_stalled_reader ;;
  second-signal) case_second_signal ;;
  names) case_names ;;
  fuse-hang) case_fuse_hang ;;
  mounts-below) case_mounts_below ;;
  deep-chain) case_deep_chain ;;
  *) echo "clean-folder-test: unknown case $case_name" >&2; exit 2 ;;
esac
if [ $failures -gt 0 ]; then
  echo "$case_name: $failures failed"
  exit 1
fi
echo "$case_name: passed"
