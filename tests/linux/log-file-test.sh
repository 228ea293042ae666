#!/usr/bin/env bash
# --log FILE as root runs it in a folder a stranger may write: the log is
# never opened through a link (its last part or a folder on the way), never
# a FIFO, a device or a folder; an existing file is taken only when it is a
# regular file with one link owned by the user running the clean, a new one
# is made afresh (mode 0600); never inside a folder being cleaned; made only
# once the clean is confirmed. Each refusal: exit code 2, the reason, and
# nothing changed (the log's target, the folder, no log made).
#
#   log-file-test.sh PROGRAM
set -euo pipefail
program=$(realpath "${1:?program}")
if [ "$(id -u)" -ne 0 ]; then
  echo "needs root: to give files to another user and to run as root in their folder" >&2
  exit 77
fi
root=$(mktemp -d "${TMPDIR:-/tmp}/cadclean-log.XXXXXX")
chmod 755 "$root"
trap 'rm -rf "$root"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
snapshot() { find "$1" -printf '%y %m %n %u %s %p -> %l\n' | LC_ALL=C sort; }

disk=$root/disk
mkdir -p "$disk/sub"
touch "$disk/acad.lsp" "$disk/sub/acad.fas" "$disk/plan.dwg"
# A folder of another user's, as ~user/dir: what root's clean is told to log in.
user=$root/user
mkdir -p "$user/real"
echo "root's own" >"$root/secret"
chmod 600 "$root/secret"
ln -s "$root/secret" "$user/link.log"
ln -s "$user/real" "$user/linked-folder"
mkfifo "$user/fifo.log"
echo "theirs" >"$user/theirs.log"
echo "mine" >"$root/two-links.log"
ln "$root/two-links.log" "$user/two-links.log"
mkdir "$user/folder.log"
chown -R nobody "$user"
chown -h nobody "$user/link.log" "$user/linked-folder"
chown root "$user/two-links.log"  # root's own file, with a second name in their folder

before_disk=$(snapshot "$disk")
before_user=$(snapshot "$user")
before_secret=$(cat "$root/secret")
# LOG | ARGUMENTS (the folder last) | text of the message
while IFS='|' read -r log arguments message; do
  code=0
  # shellcheck disable=SC2086
  timeout 20 "$program" $arguments --log "$log" "$disk" >"$root/out" 2>"$root/err" </dev/null || code=$?
  [ $code -eq 2 ] || fail "--log $log $arguments: exit code $code, expected 2"
  grep -qF -- "$message" "$root/err" || { fail "--log $log: no '$message' in:"; sed 's/^/    /' "$root/err"; }
  grep -qF "nothing was changed" "$root/err" || fail "--log $log: not said that nothing was changed"
  [ ! -s "$root/out" ] || fail "--log $log: something on standard output: $(head -c 300 "$root/out")"
  [ "$(snapshot "$disk")" = "$before_disk" ] || fail "--log $log: the folder changed"
  [ "$(snapshot "$user")" = "$before_user" ] || fail "--log $log: the other user's folder changed"
  [ "$(cat "$root/secret")" = "$before_secret" ] || fail "--log $log: the file a link names was written"
done <<TABLE
$user/link.log|--list|is a symbolic link
$user/link.log|--yes|is a symbolic link
$user/linked-folder/new.log|--list|is a symbolic link
$user/fifo.log|--list|not a regular file
/dev/null|--list|not a regular file
$user/folder.log|--list|not a regular file
$user/theirs.log|--list|owned by another user
$user/two-links.log|--list|has 2 names
$disk/cadclean.log|--list|inside the folder being cleaned
$disk/sub/acad.lsp|--yes|inside the folder being cleaned
$disk/../disk/sub/new.log|--list|inside the folder being cleaned
$root/missing/new.log|--list|No such file or directory
TABLE

# Not confirmed: no log is made.
code=0
"$program" --log "$root/unconfirmed.log" "$disk" >"$root/out" 2>"$root/err" </dev/null || code=$?
[ $code -eq 2 ] || fail "not confirmed: exit code $code, expected 2"
[ ! -e "$root/unconfirmed.log" ] || fail "not confirmed: the log was made"
[ "$(snapshot "$disk")" = "$before_disk" ] || fail "not confirmed: the folder changed"

# Answered no at the question: nothing made either.
python3 - "$program" "$root/answered-no.log" "$disk" <<'PYTHON' || fail "answered no: $(cat "$root/no.out" 2>/dev/null)"
import os, pty, sys
program, log, disk = sys.argv[1:4]
pid, terminal = pty.fork()
if pid == 0:
    os.execv(program, [program, "--log", log, disk])
output = b""
while b"Type yes" not in output:
    output += os.read(terminal, 4096)
os.write(terminal, b"no\n")
while True:
    try:
        chunk = os.read(terminal, 4096)
    except OSError:
        break
    if not chunk:
        break
    output += chunk
_, status = os.waitpid(pid, 0)
if os.waitstatus_to_exitcode(status) != 2 or b"nothing was changed" not in output:
    sys.exit(f"exit code {os.waitstatus_to_exitcode(status)}, output {output!r}")
PYTHON
[ ! -e "$root/answered-no.log" ] || fail "answered no: the log was made"

# A new log: made afresh, readable by its owner only; an existing one of
# root's with one name: appended to.
code=0
"$program" --yes --log "$root/new.log" "$disk" >"$root/out" 2>"$root/err" </dev/null || code=$?
[ $code -eq 0 ] || fail "a new log: exit code $code: $(cat "$root/err")"
[ "$(stat -c '%a %U %h' "$root/new.log")" = "600 root 1" ] || fail "a new log: $(stat -c '%a %U %h' "$root/new.log")"
grep -qF '病毒清除成功' "$root/new.log" || fail "a new log: the deletions are not in it"
[ ! -e "$disk/acad.lsp" ] || fail "a new log: the clean did not clean"
echo "earlier" >"$root/earlier.log"
"$program" --list --log "$root/earlier.log" "$disk" >/dev/null 2>&1 </dev/null || fail "an existing log: exit code not 0"
[ "$(head -n 1 "$root/earlier.log")" = "earlier" ] && [ "$(wc -l <"$root/earlier.log")" -gt 1 ] ||
  fail "an existing log: not appended to: $(cat "$root/earlier.log")"

if [ $failures -gt 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "every log file case as expected"
