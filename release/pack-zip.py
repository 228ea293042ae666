#!/usr/bin/env python3
"""Packs the release zip so that every builder of the same commit gets the
same bytes, whoever and wherever they are.

    pack-zip.py --source DIR --output ZIP [--executable FILE]... FILE...

Each FILE (and each --executable FILE) is stored at the top of the zip under
its own name, in name order, with its bytes as they are. Every entry gets the
time of the last commit of the git checkout DIR, or the time that
SOURCE_DATE_EPOCH gives (seconds since 1970), which wins: as the zip's local
time in UTC and as seconds since 1970. An entry records no owner, no
permissions of the builder's files and no other time: the Unix mode
is 755 for an --executable FILE and 644 for the others. Names are stored as
UTF-8 with the zip's UTF-8 flag. Exit code 0 when ZIP is written, 1 when it
cannot be, 2 on a wrong use.
"""

import argparse
import os
import stat
import struct
import subprocess
import sys
import time
import zipfile


def commit_time(source):
    given = os.environ.get("SOURCE_DATE_EPOCH")
    if given is not None:
        if not given.isdigit():
            raise SystemExit(f"pack-zip: SOURCE_DATE_EPOCH is not a number of seconds: {given!r}")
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
        raise SystemExit(f"pack-zip: cannot read the commit time of {source} ({reason}); outside a "
                         "git checkout set SOURCE_DATE_EPOCH to the sources' time in seconds since 1970")
    return int(result.stdout)


def zip_time(seconds):
    # A zip entry holds a local date and time from 1980 to 2107 with no zone:
    # the same for every builder only in one zone, UTC.
    date_time = time.gmtime(seconds)[:6]
    if not 1980 <= date_time[0] <= 2107:
        raise SystemExit(f"pack-zip: {seconds} s since 1970 is outside the years a zip can hold (1980-2107)")
    return date_time


def entry(path, seconds, date_time, mode):
    info = zipfile.ZipInfo(os.path.basename(path), date_time)
    # The same time once more in the "extended timestamp" field, as seconds
    # since 1970: unzip on Linux then gives the files the commit's time in
    # any time zone, and the even-second rounding of the zip's own time goes.
    info.extra = struct.pack("<HHBl", 0x5455, 5, 1, seconds)
    info.compress_type = zipfile.ZIP_DEFLATED
    # Unix, so that unzip on Linux gives these modes, the same on every
    # builder's machine whatever its umask made of the files.
    info.create_system = 3
    info.external_attr = (stat.S_IFREG | mode) << 16
    return info


def main():
    parser = argparse.ArgumentParser(description="Packs the release zip with the same bytes for every builder.")
    parser.add_argument("--source", required=True, help="the git checkout whose last commit gives the time")
    parser.add_argument("--output", required=True, help="the zip to write")
    parser.add_argument("--executable", action="append", default=[], metavar="FILE",
                        help="a file stored with mode 755")
    parser.add_argument("files", nargs="+", metavar="FILE", help="a file stored with mode 644")
    arguments = parser.parse_args()

    modes = {path: 0o644 for path in arguments.files}
    modes.update({path: 0o755 for path in arguments.executable})
    names = [os.path.basename(path) for path in modes]
    if len(set(names)) != len(names):
        raise SystemExit(f"pack-zip: two files of one name: {sorted(names)}")
    seconds = commit_time(arguments.source)
    date_time = zip_time(seconds)

    partial = arguments.output + ".part"
    try:
        with zipfile.ZipFile(partial, "w") as archive:
            for path in sorted(modes, key=os.path.basename):
                with open(path, "rb") as file:
                    archive.writestr(entry(path, seconds, date_time, modes[path]), file.read(), compresslevel=9)
        os.replace(partial, arguments.output)
    except OSError as error:
        raise SystemExit(f"pack-zip: {error}")
    finally:
        if os.path.exists(partial):
            os.remove(partial)


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(130)
