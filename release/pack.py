#!/usr/bin/env python3
"""Packs a release archive, a zip or a gzipped tar, so that every builder
of the same commit gets the same bytes, whoever and wherever they are.

    pack.py --source DIR --output ARCHIVE [--folder NAME] [--executable FILE]... FILE...

ARCHIVE ending in .zip is a zip, in .tar.gz a gzipped tar. Each FILE (and
each --executable FILE) is stored under its own name, in name order, with
its bytes as they are: at the top of the archive, or in the one folder NAME
when given. Every entry gets the time of the last commit of the git checkout
DIR, or the time that SOURCE_DATE_EPOCH gives (seconds since 1970), which
wins. An entry records no owner, no permissions of the builder's files and
no other time: the mode is 755 for an --executable FILE (and the folder)
and 644 for the others. Exit code 0 when ARCHIVE is written, 1 when it
cannot be, 2 on a wrong use.

In a zip, the time is stored as the zip's local time in UTC and as seconds
since 1970, and names as UTF-8 with the zip's UTF-8 flag. In a tar (ustar),
the owner is user and group 0 with no names, and the gzip header holds no
file name and no time.
"""

import argparse
import gzip
import io
import os
import stat
import struct
import subprocess
import sys
import tarfile
import time
import zipfile


def commit_time(source):
    given = os.environ.get("SOURCE_DATE_EPOCH")
    if given is not None:
        if not given.isdigit():
            raise SystemExit(f"pack: SOURCE_DATE_EPOCH is not a number of seconds: {given!r}")
        return int(given)
    try:
        result = subprocess.run(["git", "-C", source, "log", "-1", "--format=%ct"],
                                capture_output=True, text=True, check=False)
    except OSError as error:
        result = None
        reason = str(error)
    else:
        reason = result.stderr.strip() or f"git exited with code {result.returncode}"
    if result is None or result.returncode != 0 or not result.stdout.strip().isdigit():
        raise SystemExit(f"pack: cannot read the commit time of {source} ({reason}); outside a "
                         "git checkout set SOURCE_DATE_EPOCH to the sources' time in seconds since 1970")
    return int(result.stdout)


def zip_time(seconds):
    # A zip entry holds a local date and time from 1980 to 2107 with no zone:
    # the same for every builder only in one zone, UTC.
    date_time = time.gmtime(seconds)[:6]
    if not 1980 <= date_time[0] <= 2107:
        raise SystemExit(f"pack: {seconds} s since 1970 is outside the years a zip can hold (1980-2107)")
    return date_time


def zip_entry(name, seconds, mode):
    info = zipfile.ZipInfo(name, zip_time(seconds))
    # The same time once more in the "extended timestamp" field, as seconds
    # since 1970: unzip on Linux then gives the files the commit's time in
    # any time zone, and the even-second rounding of the zip's own time goes.
    info.extra = struct.pack("<HHBl", 0x5455, 5, 1, seconds)
    info.compress_type = zipfile.ZIP_STORED if name.endswith("/") else zipfile.ZIP_DEFLATED
    # Unix, so that unzip on Linux gives these modes, the same on every
    # builder's machine whatever its umask made of the files.
    info.create_system = 3
    info.external_attr = ((stat.S_IFDIR if name.endswith("/") else stat.S_IFREG) | mode) << 16
    return info


def write_zip(output, entries, seconds):
    with zipfile.ZipFile(output, "w") as archive:
        for name, mode, data in entries:
            archive.writestr(zip_entry(name, seconds, mode), data or b"", compresslevel=9)


def tar_entry(name, seconds, mode, data):
    info = tarfile.TarInfo(name.rstrip("/"))
    info.type = tarfile.DIRTYPE if data is None else tarfile.REGTYPE
    info.size = 0 if data is None else len(data)
    info.mtime = seconds
    info.mode = mode
    # Root's numbers and no names: tar then gives the files to whoever
    # unpacks them, and a tar unpacked as root gives them to root.
    info.uid = info.gid = 0
    info.uname = info.gname = ""
    return info


def write_tar_gz(output, entries, seconds):
    # An empty file name and time 0 keep the builder's file name and clock
    # out of the gzip header, as gzip -n does.
    with open(output, "wb") as raw, \
            gzip.GzipFile(filename="", mode="wb", fileobj=raw, compresslevel=9, mtime=0) as compressed, \
            tarfile.open(fileobj=compressed, mode="w", format=tarfile.USTAR_FORMAT) as archive:
        for name, mode, data in entries:
            archive.addfile(tar_entry(name, seconds, mode, data), None if data is None else io.BytesIO(data))


WRITERS = {".zip": write_zip, ".tar.gz": write_tar_gz}


def main():
    parser = argparse.ArgumentParser(description="Packs a release archive with the same bytes for every builder.")
    parser.add_argument("--source", required=True, help="the git checkout whose last commit gives the time")
    parser.add_argument("--output", required=True, help="the archive to write: NAME.zip or NAME.tar.gz")
    parser.add_argument("--folder", metavar="NAME", help="the one folder of the archive that holds the files")
    parser.add_argument("--executable", action="append", default=[], metavar="FILE",
                        help="a file stored with mode 755")
    parser.add_argument("files", nargs="+", metavar="FILE", help="a file stored with mode 644")
    arguments = parser.parse_args()
    write = next((writer for suffix, writer in WRITERS.items() if arguments.output.endswith(suffix)), None)
    if write is None:
        parser.error(f"the archive's name ends in none of {', '.join(WRITERS)}: {arguments.output}")
    if arguments.folder is not None and (arguments.folder in ("", ".", "..") or "/" in arguments.folder):
        parser.error(f"--folder takes a folder's name alone: {arguments.folder!r}")

    modes = {path: 0o644 for path in arguments.files}
    modes.update({path: 0o755 for path in arguments.executable})
    names = [os.path.basename(path) for path in modes]
    if len(set(names)) != len(names):
        raise SystemExit(f"pack: two files of one name: {sorted(names)}")
    seconds = commit_time(arguments.source)

    prefix = "" if arguments.folder is None else arguments.folder + "/"
    entries = [] if arguments.folder is None else [(prefix, 0o755, None)]
    partial = arguments.output + ".part"
    try:
        for path in sorted(modes, key=os.path.basename):
            with open(path, "rb") as file:
                entries.append((prefix + os.path.basename(path), modes[path], file.read()))
        write(partial, entries, seconds)
        os.replace(partial, arguments.output)
    except OSError as error:
        raise SystemExit(f"pack: {error}")
    finally:
        if os.path.exists(partial):
            os.remove(partial)


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(130)
