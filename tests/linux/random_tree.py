#!/usr/bin/env python3
"""Random trees: --list names exactly the files find -iname finds, and the
clean deletes exactly those and nothing else.

    random_tree.py WORK PROGRAM [--runner WRAPPER] [--trees N] [--seed S]

Each tree mixes the infection names in random letter case with near
misses, folders bearing infection names, links (to files and folders,
inside and outside, some bearing infection names), Chinese names, blanks
and backslashes. An "outside" folder beside each tree holds infection files
that nothing may touch.
"""
import argparse
import os
import re
import random
import shutil
import subprocess
import sys

NAMES = ["_desktop.ini", "acaddoc.lsp", "acad.lsp", "acad.fas", "acad.sys", "acad.ini", "lcm.fas",
         "dwgrun.exe", "dwgrun.bat", "winsys.ini", "acad.vlx", "acad2007.fas", "acad.mnl",
         "acaddoc.fas", "winfas.ini", "acadapq.lsp", "acadappp.lsp", "acadapp.lsp", "acad.chw",
         "arxfucker.dll", "fsutk.dll", "liprip.dll", "styzwt.exe"]
NEAR_MISSES = ["acad.lsp.bak", "xacad.lsp", "acad.ls", "acad_lsp", "acad.lsp ", "acad2008.fas",
               "dwgrun.exe.txt", "lcm.fa", "acad", "ACAD.LSPX"]
PLAIN = ["图纸", "项目A", "plan 1.dwg", "notes.txt", "back\\slash", "Program Files", "照片 🙂", "a b",
         "esc\x1b[2J", "line\nbreak", "rtl\u202eexe", os.fsdecode(b"gbk-\xb9\xfa"), "a\\x1b"]


def random_case(name, rng):
    return "".join(c.upper() if rng.random() < 0.5 else c for c in name)


def make_tree(top, outside, rng):
    os.makedirs(top)
    folders = [top]
    for _ in range(rng.randint(50, 200)):
        parent = rng.choice(folders)
        roll = rng.random()
        if roll < 0.25:
            name = random_case(rng.choice(NAMES), rng)
        elif roll < 0.4:
            name = rng.choice(NEAR_MISSES)
        else:
            name = rng.choice(PLAIN) + str(rng.randint(0, 9))
        path = os.path.join(parent, name)
        if os.path.lexists(path):
            continue
        kind = rng.random()
        if kind < 0.25:
            os.mkdir(path)
            folders.append(path)
        elif kind < 0.85:
            with open(path, "w") as file:
                file.write("x")
        elif kind < 0.92:
            os.symlink(os.path.join(outside, rng.choice(["acad.lsp", "sub"])), path)
        else:
            os.symlink(os.path.relpath(rng.choice(folders), parent), path)


def infection_paths(top):
    found = set()
    for folder, subfolders, files in os.walk(top):
        for name in files + [s for s in subfolders if os.path.islink(os.path.join(folder, s))]:
            if name.lower() in NAMES:
                found.add(os.path.join(folder, name))
    return found


def all_entries(top):
    entries = set()
    for folder, subfolders, files in os.walk(top):
        for name in subfolders + files:
            entries.add(os.path.join(folder, name))
    return entries


def unescaped(line):
    """A path as --list shows it, back to its bytes: \\\\ a backslash, \\xNN a byte."""
    return re.sub(rb"\\(\\|x([0-9a-f]{2}))",
                  lambda m: b"\\" if m.group(1) == b"\\" else bytes([int(m.group(2), 16)]), line)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("work")
    parser.add_argument("program")
    parser.add_argument("--runner")
    parser.add_argument("--trees", type=int, default=25)
    parser.add_argument("--seed", type=int, default=int.from_bytes(os.urandom(4), "little"))
    args = parser.parse_args()
    print(f"seed {args.seed}")
    rng = random.Random(args.seed)
    command = ([args.runner] if args.runner else []) + [args.program]
    failures = 0
    for number in range(args.trees):
        base = os.path.join(args.work, f"tree{number}")
        top, outside = os.path.join(base, "top"), os.path.join(base, "outside")
        os.makedirs(os.path.join(outside, "sub"))
        for path in (os.path.join(outside, "acad.lsp"), os.path.join(outside, "sub", "acad.fas")):
            with open(path, "w") as file:
                file.write("outside")
        make_tree(top, outside, rng)
        expected = infection_paths(top)
        before = all_entries(top)

        listed = subprocess.run(command + ["--list", top], capture_output=True)
        raw = subprocess.run(command + ["--list", "--null", top], capture_output=True)
        raw_paths = [path for path in raw.stdout.split(b"\0") if path]
        listed_paths = {os.fsdecode(path) for path in raw_paths}
        # The walk's order and what it finds are the same however many
        # threads read ahead: the list comes out byte for byte the same.
        threaded = {threads: subprocess.run(command + ["--list", "-j", str(threads), top], capture_output=True)
                    for threads in (0, 1, 64)}
        clean_threads = ("0", "1", "4", "64")[number % 4]
        cleaned = subprocess.run(command + ["--yes", "-j", clean_threads, top], capture_output=True, text=True)
        deleted = before - all_entries(top)

        problems = []
        if listed.returncode != (1 if expected else 0):
            problems.append(f"--list exit code {listed.returncode}")
        if sorted(unescaped(line) for line in listed.stdout.splitlines()) != sorted(raw_paths):
            problems.append("--list does not read back as --list --null")
        if raw.returncode != listed.returncode:
            problems.append(f"--list --null exit code {raw.returncode}")
        if listed_paths != expected:
            problems.append(f"--list differs from find: only listed {sorted(listed_paths - expected)}, "
                            f"only found {sorted(expected - listed_paths)}")
        for threads, run in threaded.items():
            if (run.returncode, run.stdout) != (listed.returncode, listed.stdout):
                problems.append(f"--list -j {threads} differs from --list (exit code {run.returncode})")
        if cleaned.returncode != 0:
            problems.append(f"clean -j {clean_threads} exit code {cleaned.returncode}: {cleaned.stdout[-500:]}")
        if deleted != expected:
            problems.append(f"clean -j {clean_threads} deleted differs from find: {sorted(deleted ^ expected)}")
        if not os.path.exists(os.path.join(outside, "acad.lsp")) or not os.path.exists(
                os.path.join(outside, "sub", "acad.fas")):
            problems.append("a file outside went")
        if problems:
            failures += 1
            print(f"tree {number} (seed {args.seed}):")
            for problem in problems:
                print("  " + problem)
        shutil.rmtree(base)
    print(f"{args.trees - failures} of {args.trees} trees as find says")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
