#!/usr/bin/env python3
"""Reads a folder from Linux as the program will see it as drive d: under
Wine, and says which files bearing an infection name it will delete, which
will stay and why.

    infection_files.py before FOLDER LISTS_DIR
    infection_files.py after FOLDER LISTS_DIR [LOG]

`before` prints what a run will do to the folder and writes the full lists
to LISTS_DIR; exit 0, or 3 when the folder holds symbolic links bearing an
infection name (Wine deletes what such a link points to, not the link, so
no run may go ahead while one is there). `after` prints every infection
name still in or behind the folder, with its reason and what to do; LOG is
the program's log as UTF-8 (its failure lines tell a failed deletion from a
file never reached); exit 0 when none is left and every folder could be
read, else 1.

Only reads: nothing in the folder is changed.
"""

import os
import stat
import sys
from dataclasses import dataclass, field

# The program's name list (scan/infection_removal.h), matched in any letter
# case as Windows matches names.
INFECTION_NAMES = frozenset(name.lower() for name in (
    "_desktop.ini", "acaddoc.lsp", "acad.lsp", "acad.fas", "acad.sys",
    "acad.ini", "lcm.fas", "dwgrun.exe", "dwgrun.bat", "winsys.ini",
    "acad.vlx", "acad2007.fas", "acad.mnl", "acaddoc.fas", "winfas.ini",
    "acadapq.lsp", "acadappp.lsp", "acadapp.lsp", "acad.chw",
    "arxfucker.dll", "fsutk.dll", "liprip.dll", "styzwt.exe"))

# The program's file calls take ANSI paths, which Wine turns into a buffer
# of limited size: measured, a path of 260 characters is reached and one of
# 261 is not. (Windows itself stops one character earlier.)
LONGEST_WINDOWS_PATH = 260

# Characters no Windows name may hold. Wine shows a name with one of them,
# or with a dot at its end, under a made-up short name, and measured, the
# program reaches nothing below such a folder.
NOT_IN_WINDOWS_NAMES = frozenset('\\*?"<>|') | frozenset(chr(code) for code in range(32))

# Folders of the machine itself, never walked behind a link.
SYSTEM_FOLDERS = ("/proc", "/sys", "/dev", "/run")

SHOWN = 20


@dataclass
class Finding:
    path: str           # Linux path, as bytes decoded with surrogateescape
    reason: str = ""    # empty: the run deletes it
    advice: str = ""


@dataclass
class Survey:
    reached: list = field(default_factory=list)      # deleted by the run
    failing: list = field(default_factory=list)      # reached, but the deletion fails
    unreachable: list = field(default_factory=list)  # never reached by the program
    unread: list = field(default_factory=list)       # folders that cannot be read
    named_links: list = field(default_factory=list)  # links bearing an infection name


def is_infection_name(name):
    return name.lower() in INFECTION_NAMES


def printable(path):
    """A path for the terminal: bytes that are not UTF-8, and control
    characters, shown as \\xNN."""
    text = path.encode("utf-8", "surrogateescape").decode("utf-8", "backslashreplace")
    return "".join(c if c.isprintable() else f"\\x{ord(c):02x}" for c in text)


def outside_code_page(relative):
    """True when a name on the path cannot be written in code page 936, the
    program's ANSI code page: Wine hands such a name over with '?' or a
    look-alike in place of the character, and that name opens nothing."""
    try:
        relative.encode("cp936")
        return False
    except UnicodeError:
        return True


def invalid_in_windows(relative):
    return any(name.endswith(".") or not NOT_IN_WINDOWS_NAMES.isdisjoint(name)
               for name in relative.split("/"))


def windows_path(relative):
    return "d:\\" + relative.replace("/", "\\")


def user_name():
    try:
        import pwd
        return pwd.getpwuid(os.geteuid()).pw_name
    except (ImportError, KeyError):
        return str(os.geteuid())


def read_only(mode):
    # Wine shows a file as read-only when its mode has no write bit, and
    # the Windows NTFS drivers of Linux show the read-only attribute so.
    return not mode & (stat.S_IWUSR | stat.S_IWGRP | stat.S_IWOTH)


def deletable_in(folder_path, file_stat):
    """True when this user may remove a name from the folder (the file
    system being writable, the folder writable and searchable, and the
    sticky bit's rule met)."""
    if not os.access(folder_path, os.W_OK | os.X_OK):
        return False
    folder_stat = os.stat(folder_path)
    if folder_stat.st_mode & stat.S_ISVTX and os.geteuid() != 0:
        return os.geteuid() in (folder_stat.st_uid, file_stat.st_uid)
    return True


def judge_file(path, relative, file_stat, survey):
    quoted = "'" + printable(path).replace("'", "'\\''") + "'"
    if outside_code_page(relative):
        survey.unreachable.append(Finding(
            path, "a name on its path is outside code page 936: the program cannot open it",
            f"delete it from Linux (rm {quoted}) or rename the folder or file"))
    elif invalid_in_windows(relative):
        survey.unreachable.append(Finding(
            path, 'a name on its path is no Windows name (it holds one of \\ * ? " < > | or a '
                  'control character, or ends in a dot): the program cannot open it',
            f"delete it from Linux (rm {quoted}) or rename the folder or file"))
    elif len(windows_path(relative)) > LONGEST_WINDOWS_PATH:
        survey.unreachable.append(Finding(
            path, f"its Windows path is longer than {LONGEST_WINDOWS_PATH} characters",
            f"delete it from Linux (rm {quoted}) or move it higher up"))
    elif read_only(file_stat.st_mode):
        survey.failing.append(Finding(
            path, "read-only: the program never changes attributes, so its deletion fails",
            f"chmod u+w {quoted} (or clear the read-only attribute in Windows), then run again"))
    elif not deletable_in(os.path.dirname(path), file_stat):
        survey.failing.append(Finding(
            path, f"its folder is not writable by {user_name()} (or the disk is mounted read-only)",
            "mount the disk read-write or run as the folder's owner or root, then run again"))
    else:
        survey.reached.append(Finding(path))


def walk(top, survey, on_file, seen_links=None, skip=None):
    """Walks top without following links, and without entering skip or the
    machine's own virtual folders; calls on_file for every file bearing an
    infection name and records what cannot be read."""
    def unreadable(error):
        survey.unread.append(Finding(
            error.filename,
            f"this folder cannot be read by {user_name()}: what lies in it is neither seen nor cleaned",
            "run as root, or as the folder's owner"))

    for folder, folders, files in os.walk(top, onerror=unreadable):
        kept = []
        for name in folders:
            path = os.path.join(folder, name)
            if os.path.islink(path):
                if seen_links is not None:
                    seen_links.append(path)
            elif not os.access(path, os.R_OK | os.X_OK):
                unreadable(OSError(0, "", path))
            elif path not in SYSTEM_FOLDERS and path != skip:
                kept.append(name)
        folders[:] = kept
        for name in files:
            path = os.path.join(folder, name)
            if os.path.islink(path):
                if seen_links is not None:
                    seen_links.append(path)
                if is_infection_name(name):
                    survey.named_links.append(Finding(
                        path, "a symbolic link bearing an infection name: under Wine its deletion "
                              "removes the file it points to and keeps the link",
                        "remove the link itself (rm), then run again"))
                continue
            if is_infection_name(name):
                on_file(path)


def leads_outside(link, folder):
    target = os.path.realpath(link)
    inside = target == folder or target.startswith(folder.rstrip("/") + "/")
    return None if inside or not os.path.exists(target) else target


def survey_folder(folder):
    survey = Survey()
    links = []

    def judge(path):
        try:
            judge_file(path, os.path.relpath(path, folder), os.lstat(path), survey)
        except OSError as error:
            survey.unread.append(Finding(path, f"cannot be examined: {error.strerror}", ""))

    walk(folder, survey, judge, links)
    links.sort()

    # Behind a link that leads out of the folder: the run sees nothing
    # there, or sees it read-only. Each target is walked once, never the
    # folder itself again.
    walked = set()
    behind_seen = set()
    for link in links:
        target = leads_outside(link, folder)
        if target is None or not os.path.isdir(target) or target in walked:
            continue
        walked.add(target)

        def behind(path, link=link):
            if path in behind_seen:
                return
            behind_seen.add(path)
            survey.unreachable.append(Finding(
                path, f"behind the link {printable(link)}, which leads outside the folder",
                "clean that folder on its own, or remove the link"))

        # What cannot be read out there, and links out there, are not the
        # folder's: only the infection files found are kept.
        walk(target, Survey(), behind, skip=folder)
    for findings in (survey.reached, survey.failing, survey.unreachable, survey.unread, survey.named_links):
        findings.sort(key=lambda finding: finding.path)
    return survey


def write_list(path, findings):
    with open(path, "w", encoding="utf-8", errors="surrogateescape") as out:
        for finding in findings:
            out.write(finding.path + ("\t" + finding.reason if finding.reason else "") + "\n")


def show(title, findings, lists_file=None, limit=None):
    if not findings:
        return
    print(f"{title}: {len(findings)}")
    for finding in findings[:limit] if limit else findings:
        print("  " + printable(finding.path))
        if finding.reason:
            print("      " + finding.reason)
        if finding.advice:
            print("      -> " + finding.advice)
    if limit and len(findings) > limit:
        print(f"  ... and {len(findings) - limit} more (all in {lists_file})")


def before(folder, lists_dir):
    survey = survey_folder(folder)
    os.makedirs(lists_dir, exist_ok=True)
    reached_file = os.path.join(lists_dir, "will-be-deleted.txt")
    staying_file = os.path.join(lists_dir, "will-stay.txt")
    write_list(reached_file, survey.reached)
    write_list(staying_file, survey.failing + survey.unreachable + survey.unread + survey.named_links)

    if os.statvfs(folder).f_flag & os.ST_RDONLY:
        print(f"{printable(folder)} lies on a file system mounted read-only: nothing in it can be deleted.")
        print("Mount it read-write (a Windows disk: turn off Windows' hibernation and fast start-up")
        print("first, or Linux mounts it read-only).")
    print(f"Files bearing an infection name in {printable(folder)}:")
    print(f"will be deleted: {len(survey.reached)}")
    for finding in survey.reached[:SHOWN]:
        print("  " + printable(finding.path))
    if len(survey.reached) > SHOWN:
        print(f"  ... and {len(survey.reached) - SHOWN} more")
    if survey.reached:
        print(f"  (the full list: {reached_file})")
    show("will be tried but stay", survey.failing, staying_file, SHOWN)
    show("cannot be reached and will stay", survey.unreachable, staying_file, SHOWN)
    show("folders that cannot be read", survey.unread, staying_file, SHOWN)
    show("symbolic links bearing an infection name", survey.named_links)
    if survey.failing or survey.unreachable or survey.unread:
        print(f"  (everything that will stay: {staying_file})")
    return 3 if survey.named_links else 0


def failed_in_log(log_path):
    """Windows paths the program's log reports as failed deletions, in
    lower case."""
    if not log_path or not os.path.exists(log_path):
        return set()
    prefix = "病毒清除失败： "
    with open(log_path, encoding="utf-8", errors="replace") as log:
        return {line[len(prefix):].rstrip("\r\n").lower() for line in log if line.startswith(prefix)}


def after(folder, lists_dir, log_path):
    survey = survey_folder(folder)
    failed = failed_in_log(log_path)
    for finding in survey.reached:
        relative = os.path.relpath(finding.path, folder)
        if windows_path(relative).lower() in failed:
            finding.reason = "the program's deletion failed (the file was in use or access was denied)"
            finding.advice = "close what holds it open, or delete it from Linux, then run again"
        else:
            finding.reason = "still there: the scan did not delete it"
            finding.advice = "delete it from Linux (rm), and report this"
    left = survey.reached + survey.failing + survey.unreachable
    os.makedirs(lists_dir, exist_ok=True)
    left_file = os.path.join(lists_dir, "left.txt")
    write_list(left_file, left + survey.unread + survey.named_links)
    if not left and not survey.unread and not survey.named_links:
        print(f"No file bearing an infection name is left in {printable(folder)}.")
        return 0
    print(f"Left in or behind {printable(folder)} ({left_file}):")
    show("files bearing an infection name", left)
    show("folders that could not be read", survey.unread)
    show("symbolic links bearing an infection name", survey.named_links)
    return 1


def main(argv):
    if len(argv) < 4 or argv[1] not in ("before", "after"):
        print(__doc__, file=sys.stderr)
        return 2
    folder = os.path.realpath(argv[2])
    if argv[1] == "before":
        return before(folder, argv[3])
    return after(folder, argv[3], argv[4] if len(argv) > 4 else None)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
