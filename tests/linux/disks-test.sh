#!/usr/bin/env bash
# The Linux clean over several folders, and its output for scripts.
#
#   disks-test.sh CASE PROGRAM
#
# CASE is one of
#   folders        a table of command lines: a letter for each folder in the
#                  order given, a folder given twice or inside another
#                  refused before anything changes (also through a link and
#                  a bind mount, a bind mount of a folder inside another),
#                  -x and a mount below, the limit of 23
#   json           --json lines parsed: what they say was deleted is exactly
#                  what went, byte for byte (a name that is not UTF-8 too),
#                  what is left has its reason, the counts add up; the JSON
#                  of --list names exactly what the clean deletes; --log
#   windows-disks  --all-windows-disks in a private mount namespace: NTFS
#                  through ntfs-3g (an image and a loop device), a read-only
#                  one, a hibernated one, a tmpfs that is not Windows, an
#                  NTFS loop device not mounted
#   hostile-disks  --all-windows-disks against a local user and a disk that
#                  lie (needs the test's own FUSE file system, STAND_IN):
#                  a mount point swapped for a link while its file system
#                  stalls, a user's FUSE mounts (one naming an NTFS image as
#                  its source, one answering the NTFS attribute to everyone),
#                  an NTFS hidden under another, a mount point of hostile
#                  bytes, a hibernated NTFS: only the true disks cleaned, each
#                  other one named with its reason in the report, the log and
#                  the JSON, and exit code 1; a disk whose FUSE program does
#                  not answer, waited for visibly and left with Ctrl-C
#   partitions     a GPT disk image on a loop device (partx -a where
#                  losetup -P makes no partitions): the EFI system partition
#                  and the recovery one told by their type, not offered; the
#                  NTFS and FAT ones offered with a command whose driver is
#                  here; a FAT one mounted with fusefat cleaned; a user who
#                  cannot read the disks told so
#   mount          --mount on a GPT disk image on a loop device: an NTFS
#                  partition mounted for the run and cleaned, a hibernated one
#                  listed read-only and left alone by a clean, a FAT one
#                  (fusefat: read-only) listed; nothing of it in the
#                  machine's mount table during the run or after, no FUSE
#                  driver left after the run, after Ctrl-C or SIGKILL
#   samba          the Samba rule of the README built from --names: a real
#                  smbd on the loopback address (its own smb.conf, port and
#                  folders; nothing of the system's touched), smbclient
#                  refuses to put the names in any case and to show one
#                  already on the share, and takes a drawing
set -euo pipefail
case_name=${1:?case}
program=$(realpath "${2:?program}")
stand_in=${3:-}

root=$(mktemp -d "${TMPDIR:-/tmp}/cadclean-disks.XXXXXX")
chmod 755 "$root"
cleanup() {
  while read -r mounted; do umount -l "$mounted" 2>/dev/null || true; done < <(findmnt -rno TARGET | grep -F "$root/" || true)
  rm -rf "$root"
}
trap cleanup EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
expect_code() { [ "$2" -eq "$3" ] || fail "$1: exit code $3, expected $2"; }
expect_in() { grep -qF -- "$3" "$2" || { fail "$1: no '$3' in:"; sed 's/^/    /' "$2"; }; }
snapshot() { find "$1" -printf '%y %m %s %p -> %l\n' | LC_ALL=C sort; }
run() {  # OUT ERR ARGUMENTS...
  local out=$1 err=$2 code=0
  shift 2
  "$program" "$@" >"$out" 2>"$err" </dev/null || code=$?
  return $code
}
needs_root() {
  if [ "$(id -u)" -ne 0 ] || ! unshare -m true 2>/dev/null; then
    echo "needs root and a private mount namespace (unshare -m): $*" >&2
    exit 77
  fi
}

case $case_name in
folders)
  for name in a b c; do mkdir -p "$root/$name/deep"; touch "$root/$name/acad.lsp" "$root/$name/deep/ACADDOC.LSP" "$root/$name/plan.dwg"; done
  ln -s "$root/a" "$root/link-to-a"
  tree() { snapshot "$root/a"; snapshot "$root/b"; snapshot "$root/c"; }
  before=$(tree)
  # Refused with exit code 2, nothing changed: ARGUMENTS | text of the message
  while IFS='|' read -r arguments message; do
    [ -n "$arguments" ] || continue
    code=0
    eval "run \"\$root/out\" \"\$root/err\" $arguments" || code=$?
    expect_code "$arguments" 2 $code
    expect_in "$arguments" "$root/err" "$message"
    [ "$(tree)" = "$before" ] || fail "$arguments: something changed"
  done <<TABLE
--yes "$root/a" "$root/a"|are the same folder
--yes "$root/a" "$root/b" "$root/a/"|are the same folder
--yes "$root/a" "$root/link-to-a"|are the same folder
--yes "$root/b" "$root/a/../b"|are the same folder
--yes "$root/a" "$root/a/deep"|$root/a/deep is inside $root/a
--yes "$root/a/deep" "$root/b" "$root/a"|$root/a/deep is inside $root/a
--yes "$root/link-to-a/deep" "$root/a"|$root/a/deep is inside $root/a
--yes "$root/a" "$root/missing"|missing: No such file or directory
--yes -x "$root/a" "$root/a/deep"|inside
--list --all-windows-disks "$root/a"|--all-windows-disks takes no folder
TABLE
  # A letter for each folder, in the order given.
  code=0
  run "$root/out" "$root/err" --yes "$root/b" "$root/a" "$root/c" || code=$?
  expect_code "three folders" 0 $code
  expect_in "three folders: the note" "$root/err" "c: $root/b, d: $root/a, e: $root/c"
  expect_in "three folders: the log" "$root/out" '病毒清除成功： c:\acad.lsp'
  expect_in "three folders: the log" "$root/out" '病毒清除成功： e:\deep\ACADDOC.LSP'
  expect_in "three folders: the report" "$root/out" "6 files deleted (c: $root/b: 2, d: $root/a: 2, e: $root/c: 2)"
  [ -z "$(find "$root" -iname 'acad*.lsp')" ] || fail "three folders: an infection stayed"
  [ -e "$root/a/plan.dwg" ] || fail "three folders: a drawing went"

  # At most 23 folders: the last is z:, one more is refused.
  folders=()
  for index in $(seq 1 24); do mkdir -p "$root/many/$index"; touch "$root/many/$index/acad.lsp"; folders+=("$root/many/$index"); done
  code=0
  run "$root/out" "$root/err" --yes "${folders[@]}" || code=$?
  expect_code "24 folders" 2 $code
  expect_in "24 folders" "$root/err" "24 folders given: at most 23"
  [ -e "$root/many/1/acad.lsp" ] || fail "24 folders: a file went"
  code=0
  run "$root/out" "$root/err" --yes "${folders[@]:0:23}" || code=$?
  expect_code "23 folders" 0 $code
  expect_in "23 folders: q: is left out" "$root/err" "p: $root/many/14, r: $root/many/15"
  expect_in "23 folders: the last is z:" "$root/out" '病毒清除成功： z:\acad.lsp'
  [ -e "$root/many/24/acad.lsp" ] || fail "23 folders: the 24th was touched"

  # A disk mounted below: refused without -x (the clean goes through it),
  # taken with -x; a bind mount of a folder is that folder.
  if [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then
    mkdir -p "$root/d/usb" "$root/bound" "$root/bound-deep"
    touch "$root/d/acad.lsp"
    code=0
    unshare -m --propagation private sh -c '
      mount -t tmpfs none "$2/d/usb" && touch "$2/d/usb/acad.lsp" && mount --bind "$2/a" "$2/bound" || exit 99
      mount --bind "$2/a/deep" "$2/bound-deep" || exit 99
      "$1" --list "$2/d" "$2/d/usb" >"$2/x1.out" 2>"$2/x1.err"; echo $? >"$2/x1.code"
      "$1" --list -x "$2/d" "$2/d/usb" >"$2/x2.out" 2>"$2/x2.err"; echo $? >"$2/x2.code"
      "$1" --list "$2/a" "$2/bound" >"$2/x3.out" 2>"$2/x3.err"; echo $? >"$2/x3.code"
      "$1" --list "$2/a" "$2/bound-deep" >"$2/x4.out" 2>"$2/x4.err"; echo $? >"$2/x4.code"
      "$1" --list -x "$2/bound-deep" "$2/a" >"$2/x5.out" 2>"$2/x5.err"; echo $? >"$2/x5.code"
    ' sh "$program" "$root" || code=$?
    expect_code "mounts below" 0 $code
    expect_code "a mount below, without -x" 2 "$(cat "$root/x1.code")"
    expect_in "a mount below, without -x" "$root/x1.err" "$root/d/usb is inside $root/d"
    expect_code "a mount below, with -x" 1 "$(cat "$root/x2.code")"
    [ "$(LC_ALL=C sort "$root/x2.out")" = "$(printf '%s\n' "$root/d/acad.lsp" "$root/d/usb/acad.lsp")" ] ||
      fail "a mount below, with -x: listed $(cat "$root/x2.out")"
    expect_code "a bind mount of a folder given too" 2 "$(cat "$root/x3.code")"
    expect_in "a bind mount of a folder given too" "$root/x3.err" "are the same folder"
    # A bind mount of a folder inside another given folder: its ".." does
    # not lead there, its place in the file system does.
    expect_code "a bind mount of a folder inside one given too" 2 "$(cat "$root/x4.code")"
    expect_in "a bind mount of a folder inside one given too" "$root/x4.err" "$root/bound-deep is inside $root/a"
    expect_code "a bind mount of a folder inside one given too, -x" 2 "$(cat "$root/x5.code")"
    expect_in "a bind mount of a folder inside one given too, -x" "$root/x5.err" "$root/bound-deep is inside $root/a"
  else
    echo "skipped the mounts below: needs root and unshare -m"
  fi

  # --names: the engine's names, each once, one a line, and nothing else.
  "$program" --names >"$root/names"
  [ "$(wc -l <"$root/names")" -eq 23 ] || fail "--names: $(wc -l <"$root/names") lines"
  [ "$(sort -u "$root/names" | wc -l)" -eq 23 ] || fail "--names: a name twice"
  expect_in "--names" "$root/names" "acaddoc.lsp"
  ! grep -qv '^[a-z0-9_.]*$' "$root/names" || fail "--names: a line that is not a name"
  ;;

json)
  make_tree() {  # FOLDER
    mkdir -p "$1/图纸" "$1/deep/er" "$1/$(printf 'caf\xe9')"
    touch "$1/acad.lsp" "$1/图纸/ACADDOC.LSP" "$1/deep/er/lcm.fas" "$1/$(printf 'caf\xe9')/acad.fas" \
      "$1/plan.dwg" "$1/$(printf 'new\nline')" "$1/deep/$(printf 'acad.lsp')"
  }
  make_tree "$root/one"
  make_tree "$root/two"
  cp -a "$root/one" "$root/one-copy"
  cp -a "$root/two" "$root/two-copy"
  code=0
  run "$root/list.json" "$root/list.err" --list --json "$root/one" "$root/two" || code=$?
  expect_code "--list --json" 1 $code
  code=0
  run "$root/clean.json" "$root/clean.err" --yes --json --log "$root/clean.log" "$root/one" "$root/two" || code=$?
  expect_code "--json clean" 0 $code
  python3 - "$root" <<'PY' || fail "the JSON lines"
import base64, json, os, sys
root = sys.argv[1].encode()
def lines(name):
    with open(os.path.join(root, name.encode()), "rb") as f:
        return [json.loads(line) for line in f.read().splitlines()]
def path(event):
    return event["path"].encode() if "path" in event else base64.b64decode(event["path_base64"])
def infections(top):
    names = {b"acad.lsp", b"acaddoc.lsp", b"lcm.fas", b"acad.fas"}
    return {os.path.join(d, f) for d, _, fs in os.walk(top) for f in fs if f.lower() in names}
bad = []
listed, cleaned = lines("list.json"), lines("clean.json")
found = {path(e) for e in listed if e["event"] == "found"}
deleted = {path(e) for e in cleaned if e["event"] == "deleted"}
expected = {p.replace(b"-copy", b"") for t in (b"one-copy", b"two-copy") for p in infections(os.path.join(root, t))}
if deleted != expected: bad.append(f"deleted {sorted(deleted)} != {sorted(expected)}")
if found != deleted: bad.append(f"--list found {sorted(found)}, the clean deleted {sorted(deleted)}")
if not any("path_base64" in e for e in cleaned): bad.append("no name that is not UTF-8 came as base64")
if any(os.path.lexists(p) for p in deleted): bad.append("a file said deleted is there")
if infections(os.path.join(root, b"one")) | infections(os.path.join(root, b"two")): bad.append("an infection is left")
drives = {e["drive"] for e in cleaned if e["event"] == "deleted"}
if drives != {"c:", "d:"}: bad.append(f"drives {drives}")
summary = cleaned[-1]
if summary["event"] != "summary" or summary["deleted"] != len(deleted) or summary["left"] != 0 or summary["exit_code"] != 0:
    bad.append(f"summary {summary}")
if listed[-1]["found"] != len(found): bad.append(f"list summary {listed[-1]}")
print("\n".join(bad))
sys.exit(1 if bad else 0)
PY
  expect_in "--json: the report on standard error" "$root/clean.err" "files deleted (c: $root/one"
  grep -q '病毒清除成功' "$root/clean.json" && fail "--json: the log on standard output"
  expect_in "--log: the letters" "$root/clean.log" "c: $root/one, d: $root/two"
  expect_in "--log: the log" "$root/clean.log" '病毒清除成功： d:\图纸\ACADDOC.LSP'
  expect_in "--log: the report" "$root/clean.log" "no file bearing an infection name is left"
  expect_in "--log: its end" "$root/clean.log" "exit code 0"
  # --log appends.
  run "$root/again.out" "$root/again.err" --list --log "$root/clean.log" "$root/one" || true
  [ "$(grep -c '^cadclean 2' "$root/clean.log")" -eq 2 ] || fail "--log did not append"
  code=0
  run "$root/out" "$root/err" --yes --log "$root/no/such/folder/x.log" "$root/one-copy" || code=$?
  expect_code "--log to a file that cannot be made" 2 $code
  [ -e "$root/one-copy/acad.lsp" ] || fail "--log to a file that cannot be made: a file went"

  # What stays is a "left" line with its reason, and the exit code says so.
  if [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then
    mkdir -p "$root/ro"
    code=0
    unshare -m --propagation private sh -c '
      mount -t tmpfs none "$2/ro" && touch "$2/ro/acad.lsp" && mount -o remount,ro "$2/ro" || exit 99
      "$1" --yes --json "$2/ro" >"$2/ro.json" 2>"$2/ro.err"; echo $? >"$2/ro.code"' sh "$program" "$root" || code=$?
    expect_code "a read-only disk" 0 $code
    expect_code "a read-only disk: the clean" 1 "$(cat "$root/ro.code")"
    python3 - "$root/ro.json" <<'PY' || fail "a read-only disk: the JSON"
import json, sys
events = [json.loads(l) for l in open(sys.argv[1])]
left = [e for e in events if e["event"] == "left"]
assert len(left) == 1 and left[0]["path"].endswith("/ro/acad.lsp"), events
assert left[0]["error"] == "EROFS" and "read-only" in left[0]["reason"] and left[0]["what_to_do"], left
assert events[-1]["left"] == 1 and events[-1]["exit_code"] == 1, events[-1]
PY
  fi
  ;;

windows-disks)
  needs_root "to mount file systems"
  if ! command -v ntfs-3g >/dev/null || ! command -v mkntfs >/dev/null || [ ! -c /dev/fuse ]; then
    echo "needs ntfs-3g, mkntfs and /dev/fuse" >&2
    exit 77
  fi
  for name in image loop readonly hibernated unmounted; do
    truncate -s 8M "$root/$name.img"
    mkntfs -F -Q -q "$root/$name.img" >/dev/null 2>&1
  done
  loop=$(losetup -f --show "$root/loop.img") || { echo "no loop device can be set up" >&2; exit 77; }
  unmounted=$(losetup -f --show "$root/unmounted.img") || { losetup -d "$loop"; exit 77; }
  mkdir -p "$root/image" "$root/loop" "$root/readonly" "$root/hibernated" "$root/plain"
  code=0
  unshare -m --propagation private bash -c '
    set -e
    program=$1 root=$2 loop=$3
    # Only this test'"'"'s disks: the host'"'"'s Windows mounts leave this namespace.
    findmnt -rno TARGET,FSTYPE | awk '"'"'$2 ~ /^(fuse|fuseblk|ntfs|ntfs3|vfat|msdos|exfat)$/ {print $1}'"'"' |
      while read -r target; do umount -l "$(printf "%b" "$target")" || true; done
    ntfs-3g "$root/image.img" "$root/image"
    ntfs-3g "$loop" "$root/loop"
    ntfs-3g "$root/hibernated.img" "$root/hibernated"
    printf "HIBR" >"$root/hibernated/hiberfil.sys"
    touch "$root/hibernated/acad.lsp"
    umount "$root/hibernated"
    ntfs-3g -o ro,remove_hiberfile "$root/hibernated.img" "$root/hibernated" 2>/dev/null ||
      ntfs-3g -o ro "$root/hibernated.img" "$root/hibernated"
    ntfs-3g "$root/readonly.img" "$root/readonly"
    touch "$root/readonly/acad.lsp"
    umount "$root/readonly"
    ntfs-3g -o ro "$root/readonly.img" "$root/readonly"
    mount -t tmpfs none "$root/plain"
    touch "$root/image/acad.lsp" "$root/loop/ACADDOC.LSP" "$root/plain/acad.lsp"
    code=0; "$program" --list --all-windows-disks >"$root/list.out" 2>"$root/list.err" || code=$?; echo $code >"$root/list.code"
    code=0; "$program" --yes "$root/hibernated" >"$root/named.out" 2>"$root/named.err" || code=$?; echo $code >"$root/named.code"
    code=0; "$program" --list "$root/hibernated" >"$root/named-list.out" 2>"$root/named-list.err" || code=$?; echo $code >"$root/named-list.code"
    code=0; "$program" --yes --json --all-windows-disks >"$root/clean.json" 2>"$root/clean.err" || code=$?; echo $code >"$root/clean.code"
    [ -e "$root/plain/acad.lsp" ] && echo kept >"$root/plain.kept"
    [ -e "$root/hibernated/acad.lsp" ] && echo kept >"$root/hibernated.kept"
    true
  ' bash "$program" "$root" "$loop" || code=$?
  losetup -d "$loop" "$unmounted" 2>/dev/null || true
  expect_code "the namespace" 0 $code
  expect_code "--list --all-windows-disks" 1 "$(cat "$root/list.code")"
  expect_in "an image through ntfs-3g" "$root/list.out" "$root/image/acad.lsp"
  expect_in "a loop device through ntfs-3g" "$root/list.out" "$root/loop/ACADDOC.LSP"
  expect_in "the hibernated disk, listed" "$root/list.out" "$root/hibernated/acad.lsp"
  expect_in "the read-only disk, searched" "$root/list.out" "$root/readonly/acad.lsp"
  grep -qF "$root/plain" "$root/list.out" && fail "a tmpfs was taken as a Windows disk"
  expect_in "read-only" "$root/list.err" "$root/readonly (fuse on $root/readonly.img), mounted read-only"
  expect_in "read-only: how" "$root/list.err" "sudo umount $root/readonly && sudo ntfs-3g $root/readonly.img $root/readonly"
  expect_in "hibernated" "$root/list.err" "hibernated or shut down with fast start-up"
  expect_in "not mounted" "$root/list.err" "$unmounted (NTFS): sudo mkdir -p /mnt/${unmounted#/dev/} && sudo "
  # The mount command uses a driver this machine has.
  if grep -q '\sntfs3$' /proc/filesystems; then driver="mount -t ntfs3"; else driver="ntfs-3g"; fi
  expect_in "not mounted: with a driver here" "$root/list.err" "&& sudo $driver $unmounted /mnt/${unmounted#/dev/}"
  grep -qF "$loop (NTFS)" "$root/list.err" && fail "a mounted loop device was listed as not mounted"
  # The hibernated disk and the partition not mounted are left alone: the clean cannot say nothing is left.
  expect_code "the hibernated disk given by name" 2 "$(cat "$root/named.code")"
  expect_in "the hibernated disk given by name" "$root/named.err" "$root/hibernated: refused: Windows on it was hibernated"
  expect_in "the hibernated disk given by name" "$root/named.err" "--hibernated-ok"
  expect_code "the hibernated disk given by name, listed" 1 "$(cat "$root/named-list.code")"
  expect_in "the hibernated disk given by name, listed" "$root/named-list.out" "$root/hibernated/acad.lsp"
  expect_code "the clean" 1 "$(cat "$root/clean.code")"
  expect_in "the report: the hibernated disk" "$root/clean.err" "$root/hibernated: not cleaned: Windows on it was hibernated"
  expect_in "the report: not mounted" "$root/clean.err" "$unmounted: not cleaned: not mounted (NTFS)"
  grep -qF "nothing left where any was found." "$root/clean.err" && fail "the report says nothing is left"
  [ -e "$root/plain.kept" ] || fail "the tmpfs was cleaned"
  [ -e "$root/hibernated.kept" ] || fail "the hibernated disk was cleaned"
  python3 - "$root" <<'PY' || fail "the clean's JSON"
import json, sys
root = sys.argv[1]
events = [json.loads(l) for l in open(root + "/clean.json")]
deleted = sorted(e["path"] for e in events if e["event"] == "deleted")
assert deleted == [root + "/image/acad.lsp", root + "/loop/ACADDOC.LSP"], deleted
skipped = [e for e in events if e["event"] == "not_cleaned"]
assert any(e["path"] == root + "/hibernated" and "hibernated" in e["reason"] for e in skipped), skipped
assert any(e["event"] == "unmounted" and e["file_system"] == "NTFS" for e in events), events
summary = events[-1]
assert summary["exit_code"] == 1 and summary["not_cleaned"] >= 2, summary
left = [e for e in events if e["event"] == "left"]
assert [e["path"] for e in left] == [root + "/readonly/acad.lsp"], left
assert "sudo umount %s/readonly && sudo ntfs-3g %s/readonly.img %s/readonly" % (root, root, root) in left[0]["what_to_do"], left
PY
  ;;
hostile-disks)
  needs_root "to mount file systems"
  if ! command -v ntfs-3g >/dev/null || ! command -v mkntfs >/dev/null || [ ! -c /dev/fuse ] ||
    ! command -v fusermount3 >/dev/null; then
    echo "needs ntfs-3g, mkntfs, fusermount3 (fuse3) and /dev/fuse" >&2
    exit 77
  fi
  [ -x "$stand_in" ] || { echo "needs the tests' FUSE file system (built with libfuse3-dev)" >&2; exit 77; }
  user=nobody
  for name in good hib hidden top evil swap userimg stall; do
    truncate -s 8M "$root/$name.img"
    mkntfs -F -Q -q "$root/$name.img" >/dev/null 2>&1
  done
  chmod 644 "$root/userimg.img"
  evil="$root/$(printf 'e\033]0;owned\007\nx\377y')"
  mkdir -p "$root/good" "$root/hib" "$root/hidden" "$evil" "$root/swap" "$root/victim" "$root/user" "$root/user-other" \
    "$root/stall"
  chown "$user" "$root/user" "$root/user-other"
  echo '(princ)' >"$root/victim/acad.lsp"
  printf 'user_allow_other\n' >"$root/fuse.conf"
  code=0
  unshare -m --propagation private bash -c '
    set -e
    program=$1 root=$2 stand_in=$3 user=$4 evil=$5
    # Only this test'"'"'s disks: the host'"'"'s Windows and FUSE mounts leave this namespace.
    findmnt -rno TARGET,FSTYPE | awk '"'"'$2 ~ /^(fuse|fuseblk|fuse\..*|ntfs|ntfs3|vfat|msdos|exfat)$/ {print $1}'"'"' |
      while read -r target; do umount -l "$(printf "%b" "$target")" || true; done
    # A user may open /dev/fuse and let others in, in this namespace only.
    mknod -m 666 "$root/fuse" c 10 229
    mount --bind "$root/fuse" /dev/fuse
    mount --bind "$root/fuse.conf" /etc/fuse.conf
    ntfs-3g "$root/good.img" "$root/good"
    ntfs-3g "$root/hib.img" "$root/hib"
    printf "HIBR" >"$root/hib/hiberfil.sys"
    touch "$root/hib/acad.lsp"
    umount "$root/hib"
    ntfs-3g -o ro,remove_hiberfile "$root/hib.img" "$root/hib" 2>/dev/null || ntfs-3g -o ro "$root/hib.img" "$root/hib"
    ntfs-3g "$root/hidden.img" "$root/hidden"
    touch "$root/hidden/acad.lsp"
    ntfs-3g "$root/top.img" "$root/hidden"
    ntfs-3g "$root/evil.img" "$evil"
    touch "$root/good/acad.lsp" "$root/hidden/ACAD.LSP" "$evil/acad.lsp"
    # A user'"'"'s own FUSE file systems: one names an NTFS image as its source,
    # one answers the NTFS attribute and lets everyone in.
    setpriv --reuid="$user" --regid=nogroup --clear-groups "$stand_in" "$root/user" -o "fsname=$root/userimg.img"
    setpriv --reuid="$user" --regid=nogroup --clear-groups "$stand_in" "$root/user-other" --ntfs -o "allow_other,fsname=$root/userimg.img"
    # Root'"'"'s own, on an NTFS image, which stalls when asked for hiberfil.sys:
    # meanwhile its mount point becomes a link to a folder of root'"'"'s.
    "$stand_in" "$root/swap" -o "fsname=$root/swap.img" --stall-on=hiberfil.sys --stalled="$root/stalled" \
      --release="$root/release"
    code=0
    "$program" --yes --json --log "$root/clean.log" --all-windows-disks >"$root/clean.json" 2>"$root/clean.err" &
    run=$!
    for _ in $(seq 1 500); do [ -e "$root/stalled" ] || ! kill -0 $run 2>/dev/null && break; sleep 0.02; done
    if [ -e "$root/stalled" ]; then
      umount -l "$root/swap"
      rmdir "$root/swap"
      ln -s "$root/victim" "$root/swap"
    fi
    touch "$root/release"
    wait $run || code=$?
    echo $code >"$root/clean.code"
    [ -e "$root/hib/acad.lsp" ] && echo kept >"$root/hib.kept"
    # A disk whose FUSE program does not answer (its one thread held by
    # another request): the look waits, says so, and Ctrl-C ends it.
    "$stand_in" "$root/stall" -s -o "fsname=$root/stall.img" --stall-on=stall-now --stalled="$root/stall.stalled" \
      --release="$root/stall.release"
    stat "$root/stall/stall-now" >/dev/null 2>&1 &
    holder=$!
    for _ in $(seq 1 500); do [ -e "$root/stall.stalled" ] && break; sleep 0.02; done
    "$program" --list --all-windows-disks >"$root/stall.out" 2>"$root/stall.err" &
    run=$!
    for _ in $(seq 1 1500); do grep -q "waiting on" "$root/stall.err" && break; kill -0 $run 2>/dev/null || break; sleep 0.02; done
    kill -INT $run 2>/dev/null || true
    for _ in $(seq 1 500); do kill -0 $run 2>/dev/null || break; sleep 0.02; done
    kill -0 $run 2>/dev/null && echo "still running after Ctrl-C" >>"$root/stall.err"
    touch "$root/stall.release"
    code=0; wait $run || code=$?; echo $code >"$root/stall.code"
    wait $holder || true
    umount -l "$root/stall" || true
    ls "$root/user-other" >"$root/user-other.left" 2>&1 || true
    umount -l "$root/user" "$root/user-other" "$evil" "$root/hidden" "$root/hidden" "$root/hib" "$root/good" 2>/dev/null || true
    true
  ' bash "$program" "$root" "$stand_in" "$user" "$evil" || code=$?
  expect_code "the namespace" 0 $code
  expect_code "the clean" 1 "$(cat "$root/clean.code")"
  [ -e "$root/victim/acad.lsp" ] || fail "the swapped mount point: the folder its link names was cleaned"
  [ -e "$root/hib.kept" ] || fail "the hibernated disk was cleaned"
  grep -q acad.lsp "$root/user-other.left" || fail "a user's FUSE mount was cleaned: $(cat "$root/user-other.left")"
  if grep -q "$(printf '[\033\007]')" "$root/clean.err" "$root/clean.log" "$root/clean.json"; then
    fail "a mount point's control bytes reached the output raw"
  fi
  for file in clean.err clean.log; do
    expect_in "$file: the hibernated disk" "$root/$file" "$root/hib: not cleaned: Windows on it was hibernated"
    expect_in "$file: the hidden disk" "$root/$file" "$root/hidden: not cleaned: another mount hides it"
    expect_in "$file: a user's FUSE" "$root/$file" "$root/user: not cleaned: a FUSE file system mounted by uid"
    expect_in "$file: a user's FUSE" "$root/$file" "$root/user-other: not cleaned: a FUSE file system mounted by uid"
    expect_in "$file: the swapped mount point" "$root/$file" "$root/swap: not cleaned: it changed while cadclean looked at it"
  done
  expect_in "the report names what was left" "$root/clean.err" "Windows disks were not cleaned"
  expect_in "a disk that does not answer" "$root/stall.err" "cadclean: waiting on $root/stall, whose file system does not answer"
  expect_code "a disk that does not answer, Ctrl-C" 130 "$(cat "$root/stall.code")"
  grep -q "still running after Ctrl-C" "$root/stall.err" && fail "a disk that does not answer: Ctrl-C did not end cadclean"
  expect_in "the log: no process on Linux" "$root/clean.log" "No Windows program runs from a mounted disk"
  python3 - "$root" <<'PY' || fail "the clean's JSON"
import base64, json, os, sys
root = sys.argv[1]
events = [json.loads(line.decode("utf-8")) for line in open(root + "/clean.json", "rb")]
def path(e):
    return e["path"].encode() if "path" in e else base64.b64decode(e["path_base64"])
evil = root.encode() + b"/e\x1b]0;owned\x07\nx\xffy"
deleted = sorted(path(e) for e in events if e["event"] == "deleted")
expected = sorted([root.encode() + b"/good/acad.lsp", root.encode() + b"/hidden/ACAD.LSP", evil + b"/acad.lsp"])
assert deleted == expected, deleted
alone = {path(e): e for e in events if e["event"] == "not_cleaned"}
for name, why in ((b"/hib", "hibernated"), (b"/hidden", "hides it"), (b"/user", "FUSE"), (b"/user-other", "FUSE"),
                  (b"/swap", "changed")):
    assert root.encode() + name in alone and why in alone[root.encode() + name]["reason"], (name, alone)
summary = events[-1]
assert summary["event"] == "summary" and summary["exit_code"] == 1, summary
assert summary["not_cleaned"] >= 4, summary
PY
  ;;
partitions)
  needs_root "to set up loop devices and mount file systems"
  for tool in sfdisk partx mkfs.vfat mkntfs ntfs-3g setpriv; do
    command -v $tool >/dev/null || { echo "needs $tool (fdisk, util-linux, dosfstools, ntfs-3g)" >&2; exit 77; }
  done
  truncate -s 80M "$root/disk.img"
  sfdisk -q "$root/disk.img" <<'TABLE'
label: gpt
size=8M, type=C12A7328-F81F-11D2-BA4B-00A0C93EC93B
size=8M, type=E3C9E316-0B5C-4DB8-817D-F92DF00215AE
size=24M, type=EBD0A0A2-B9E5-4433-87C0-68B6B72699C7
size=20M, type=EBD0A0A2-B9E5-4433-87C0-68B6B72699C7
size=10M, type=DE94BBA4-06D1-4D40-A16A-BFD50179D6AC
TABLE
  loop=$(losetup -fP --show "$root/disk.img") || { echo "no loop device can be set up" >&2; exit 77; }
  trap 'partx -d "$loop" 2>/dev/null || true; losetup -d "$loop" || true; cleanup' EXIT
  [ -b "${loop}p1" ] || partx -a "$loop"
  for _ in $(seq 1 50); do [ -b "${loop}p5" ] && break; sleep 0.1; done
  [ -b "${loop}p5" ] || { echo "partx made no partitions of $loop" >&2; exit 77; }
  mkfs.vfat -F 16 -s 1 "${loop}p1" >/dev/null
  mkntfs -F -Q -q "${loop}p3" >/dev/null 2>&1
  mkfs.vfat -F 16 -s 1 "${loop}p4" >/dev/null
  mkntfs -F -Q -q "${loop}p5" >/dev/null 2>&1
  mkdir -p "$root/fat"
  code=0
  unshare -m --propagation private bash -c '
    program=$1 root=$2 loop=$3
    findmnt -rno TARGET,FSTYPE | awk '"'"'$2 ~ /^(fuse|fuseblk|fuse\..*|ntfs|ntfs3|vfat|msdos|exfat)$/ {print $1}'"'"' |
      while read -r target; do umount -l "$(printf "%b" "$target")" || true; done
    code=0; "$program" --list --all-windows-disks >"$root/list.out" 2>"$root/list.err" || code=$?; echo $code >"$root/list.code"
    code=0; setpriv --reuid=nobody --regid=nogroup --clear-groups "$program" --list --all-windows-disks \
      >"$root/user.out" 2>"$root/user.err" || code=$?; echo $code >"$root/user.code"
    if command -v fusefat >/dev/null; then
      fusefat -o rw+ "${loop}p4" "$root/fat" >/dev/null 2>&1 && touch "$root/fat/acad.lsp" || exit 99
      code=0; "$program" --yes --all-windows-disks >"$root/clean.out" 2>"$root/clean.err" || code=$?; echo $code >"$root/clean.code"
      [ -e "$root/fat/acad.lsp" ] && echo kept >"$root/fat.kept"
      umount "$root/fat"
    fi
    true
  ' bash "$program" "$root" "$loop" || code=$?
  expect_code "the namespace" 0 $code
  expect_code "--list with none mounted" 2 "$(cat "$root/list.code")"
  if grep -q '\svfat$' /proc/filesystems; then fat="mount -t vfat"; else fat="fusefat -o rw+"; fi
  expect_in "the NTFS partition" "$root/list.err" "${loop}p3 (NTFS): sudo mkdir -p /mnt/${loop#/dev/}p3 && sudo "
  expect_in "the FAT partition, with a driver here" "$root/list.err" \
    "${loop}p4 (FAT): sudo mkdir -p /mnt/${loop#/dev/}p4 && sudo $fat ${loop}p4"
  for part in p1 p2 p5; do
    grep -qF "${loop}$part " "$root/list.err" && fail "${loop}$part (EFI, reserved or recovery) was offered"
  done
  expect_code "a user who cannot read the disks" 2 "$(cat "$root/user.code")"
  expect_in "a user who cannot read the disks" "$root/user.err" "this user cannot read"
  if [ -e "$root/clean.code" ]; then
    expect_code "a FAT disk on fusefat" 1 "$(cat "$root/clean.code")"
    [ -e "$root/fat.kept" ] && fail "a FAT disk on fusefat was not cleaned: $(cat "$root/clean.err")"
  else
    echo "skipped the FAT disk on fusefat: fusefat is not installed (apt-get install fusefat)"
  fi
  ;;
mount)
  needs_root "to set up loop devices and mount file systems"
  for tool in sfdisk partx mkntfs ntfs-3g mkfs.vfat; do
    command -v $tool >/dev/null || { echo "needs $tool (fdisk, util-linux, ntfs-3g, dosfstools)" >&2; exit 77; }
  done
  truncate -s 80M "$root/disk.img"
  sfdisk -q "$root/disk.img" <<'TABLE'
label: gpt
size=30M, type=EBD0A0A2-B9E5-4433-87C0-68B6B72699C7
size=20M, type=EBD0A0A2-B9E5-4433-87C0-68B6B72699C7
size=20M, type=EBD0A0A2-B9E5-4433-87C0-68B6B72699C7
TABLE
  loop=$(losetup -fP --show "$root/disk.img") || { echo "no loop device can be set up" >&2; exit 77; }
  trap 'partx -d "$loop" 2>/dev/null || true; losetup -d "$loop" || true; cleanup' EXIT
  [ -b "${loop}p1" ] || partx -a "$loop"
  for _ in $(seq 1 50); do [ -b "${loop}p3" ] && break; sleep 0.1; done
  [ -b "${loop}p3" ] || { echo "partx made no partitions of $loop" >&2; exit 77; }
  mkntfs -F -Q -q "${loop}p1" >/dev/null 2>&1
  mkntfs -F -Q -q "${loop}p2" >/dev/null 2>&1
  mkfs.vfat -F 16 -s 1 "${loop}p3" >/dev/null
  mkdir -p "$root/m"
  # The disks' files, written in a namespace of the test's own: 1,500 on
  # the first, so that a list blocked on a full pipe holds the run.
  unshare -m --propagation private bash -c '
    set -e
    root=$1 loop=$2
    ntfs-3g "${loop}p1" "$root/m"
    for i in $(seq 1 1500); do mkdir "$root/m/d$i"; : >"$root/m/d$i/acad.lsp"; done
    : >"$root/m/acad.lsp"
    umount "$root/m"
    ntfs-3g "${loop}p2" "$root/m"
    : >"$root/m/acad.lsp"
    printf HIBR >"$root/m/hiberfil.sys"
    umount "$root/m"
    if command -v fusefat >/dev/null; then fusefat -o rw+ "${loop}p3" "$root/m" >/dev/null 2>&1; : >"$root/m/acad.lsp"; umount "$root/m"; fi
  ' bash "$root" "$loop"
  host_mounts() { grep -c cadclean-mounts /proc/self/mountinfo || true; }
  drivers_left() { pgrep -f -- "${loop}p" || true; }
  code=0
  unshare -m --propagation private bash -c '
    program=$1 root=$2 loop=$3
    findmnt -rno TARGET,FSTYPE | awk '"'"'$2 ~ /^(fuse|fuseblk|fuse\..*|ntfs|ntfs3|vfat|msdos|exfat)$/ {print $1}'"'"' |
      while read -r target; do umount -l "$(printf "%b" "$target")" || true; done
    code=0; "$program" --list --mount --all-windows-disks >"$root/list.out" 2>"$root/list.err" || code=$?; echo $code >"$root/list.code"
    grep -c cadclean-mounts /proc/self/mountinfo >"$root/list.after" || true
    code=0; "$program" --yes --json --mount --all-windows-disks >"$root/clean.json" 2>"$root/clean.err" || code=$?; echo $code >"$root/clean.code"
    # Held on a full pipe, then stopped: by Ctrl-C (twice if need be), then by SIGKILL.
    for stop in INT KILL; do
      "$program" --list --mount --all-windows-disks 2>"$root/$stop.err" | sleep 600 &
      sleeper=$!
      run=$(pgrep -P $$ -x cadclean | head -1)
      for _ in $(seq 1 1500); do
        run=$(pgrep -n -x cadclean -P $$ || true)
        [ -n "$run" ] && grep -q cadclean-mounts "/proc/$run/mountinfo" 2>/dev/null && break
        sleep 0.02
      done
      grep -q cadclean-mounts /proc/self/mountinfo && echo "seen in the table" >>"$root/$stop.seen"
      sleep 0.5
      kill -$stop "$run" 2>/dev/null
      sleep 0.5
      kill -0 "$run" 2>/dev/null && kill -$stop "$run" 2>/dev/null
      for _ in $(seq 1 250); do kill -0 "$run" 2>/dev/null || break; sleep 0.02; done
      kill -0 "$run" 2>/dev/null && echo "still running" >>"$root/$stop.seen"
      kill "$sleeper" 2>/dev/null; wait "$sleeper" 2>/dev/null
      for _ in $(seq 1 250); do pgrep -f -- "${loop}p" >/dev/null || break; sleep 0.02; done
      pgrep -af -- "${loop}p" >"$root/$stop.drivers" || true
    done
    true
  ' bash "$program" "$root" "$loop" || code=$?
  expect_code "the namespace" 0 $code
  expect_code "--list --mount" 1 "$(cat "$root/list.code")"
  expect_in "--list --mount: the NTFS partition" "$root/list.out" "/${loop#/dev/}p1/d1500/acad.lsp"
  expect_in "--list --mount: the hibernated one" "$root/list.out" "/${loop#/dev/}p2/acad.lsp"
  command -v fusefat >/dev/null && expect_in "--list --mount: the FAT one" "$root/list.out" "/${loop#/dev/}p3/acad.lsp"
  [ "$(cat "$root/list.after")" = 0 ] || fail "--list --mount: its mounts stayed"
  expect_code "a clean with --mount" 1 "$(cat "$root/clean.code")"
  python3 - "$root" "$loop" <<'PY' || fail "a clean with --mount: the JSON"
import json, sys
root, loop = sys.argv[1], sys.argv[2]
events = [json.loads(l) for l in open(root + "/clean.json")]
deleted = [e["path"] for e in events if e["event"] == "deleted"]
assert len(deleted) == 1501 and all("/" + loop[5:] + "p1/" in p for p in deleted), deleted[:3]
alone = {e["path"]: e["reason"] for e in events if e["event"] == "not_cleaned"}
assert any(p.endswith(loop[5:] + "p2") and "hibernated" in r for p, r in alone.items()), alone
assert events[-1]["not_cleaned"] >= 1 and events[-1]["exit_code"] == 1, events[-1]
PY
  for stop in INT KILL; do
    [ -e "$root/$stop.seen" ] && fail "SIG$stop: $(cat "$root/$stop.seen")"
    [ -s "$root/$stop.drivers" ] && fail "SIG$stop: FUSE drivers left: $(cat "$root/$stop.drivers")"
  done
  [ "$(host_mounts)" = 0 ] || fail "the machine's mount table holds the run's mounts"
  [ -z "$(drivers_left)" ] || fail "FUSE drivers left: $(drivers_left)"
  # The partitions are free: nothing holds them open.
  partx -d "$loop" || fail "a partition is still held"
  ;;
samba)
  smbd=$(command -v smbd || echo /usr/sbin/smbd)
  if [ ! -x "$smbd" ] || ! command -v smbclient >/dev/null; then
    echo "needs smbd and smbclient (apt-get install samba smbclient)" >&2
    exit 77
  fi
  mkdir -p "$root/samba"/{lock,state,cache,pid,private,log} "$root/share/sub" "$root/upload"
  chmod 777 "$root/share"
  names=$("$program" --names)
  port=$((20000 + RANDOM % 20000))
  # The rule as the README gives it.
  veto="/$(paste -sd/ <<<"$names")/"
  cat >"$root/samba/smb.conf" <<CONF
[global]
  smb ports = $port
  interfaces = 127.0.0.1
  bind interfaces only = yes
  server role = standalone server
  map to guest = Bad User
  guest account = nobody
  lock directory = $root/samba/lock
  state directory = $root/samba/state
  cache directory = $root/samba/cache
  pid directory = $root/samba/pid
  private dir = $root/samba/private
  passdb backend = tdbsam:$root/samba/private/passdb.tdb
  ncalrpc dir = $root/samba/lock/ncalrpc
  log file = $root/samba/log/smbd.log
  load printers = no
  printcap name = /dev/null
  disable spoolss = yes
[drawings]
  path = $root/share
  read only = no
  guest ok = yes
  force user = root
  veto files = $veto
  delete veto files = yes
CONF
  printf '[global]\n  client min protocol = SMB2\n' >"$root/samba/client.conf"
  # Infections already on the share, beside a drawing.
  echo '(princ)' >"$root/share/acad.lsp"
  echo '(princ)' >"$root/share/sub/ACADDOC.LSP"
  echo drawing >"$root/share/site.dwg"
  for name in acad.lsp ACAD.LSP acaddoc.lsp plan.dwg; do echo "$name" >"$root/upload/$name"; done
  # In a process group of its own, so that it ends with every helper it started.
  setsid "$smbd" --foreground --no-process-group --configfile="$root/samba/smb.conf" >"$root/samba/log/stdout" 2>&1 &
  smbd_pid=$!
  trap 'kill -TERM -- "-$smbd_pid" 2>/dev/null; sleep 0.5; kill -KILL -- "-$smbd_pid" 2>/dev/null; cleanup' EXIT
  client() {  # COMMANDS: prints what smbclient said, returns its exit code
    smbclient "//127.0.0.1/drawings" -p "$port" -N -s "$root/samba/client.conf" -c "$1" 2>&1
  }
  ready=no
  for _ in $(seq 1 50); do
    if client ls >/dev/null; then ready=yes; break; fi
    kill -0 "$smbd_pid" 2>/dev/null || break
    sleep 0.2
  done
  if [ $ready = no ]; then
    echo "smbd could not start here, or smbclient could not reach it:" >&2
    tail -5 "$root/samba/log/stdout" "$root/samba/log/smbd.log" 2>/dev/null >&2 || true
    exit 77
  fi
  cd "$root/upload"
  for name in acad.lsp ACAD.LSP acaddoc.lsp; do
    said=$(client "put $name" || true)
    ! grep -qsx "$name" "$root/share/$name" || fail "put $name: on the share"
    grep -q NT_STATUS <<<"$said" || fail "put $name: not refused: $said"
  done
  said=$(client "put plan.dwg") || fail "put plan.dwg: refused: $said"
  [ "$(cat "$root/share/plan.dwg" 2>/dev/null)" = plan.dwg ] || fail "put plan.dwg: not on the share"
  listing=$(client "ls; ls sub/*")
  grep -qi 'acad.lsp\|acaddoc.lsp' <<<"$listing" && fail "an infection on the share is shown: $listing"
  grep -q site.dwg <<<"$listing" || fail "the share's drawing is not shown: $listing"
  said=$(client "get acad.lsp $root/fetched.lsp" || true)
  [ ! -e "$root/fetched.lsp" ] || fail "get acad.lsp: an infection on the share was fetched"
  # delete veto files: a folder holding only hidden names can still be removed.
  client "rmdir sub" >/dev/null || fail "rmdir of a folder holding only vetoed files"
  [ ! -e "$root/share/sub" ] || fail "rmdir sub: the folder stayed"
  cd /
  ;;
*)
  echo "unknown case $case_name" >&2
  exit 2
  ;;
esac

[ $failures -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "all passed"
