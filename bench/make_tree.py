#!/usr/bin/env python3
"""Makes a tree of empty files for the scan benchmark.

    make_tree.py ROOT DIRECTORIES FILES [--infect N | --infect-all] [--long-names | --deep]

ROOT gets DIRECTORIES directories (ten subdirectories to a directory,
breadth first) holding FILES files between them, spread evenly. A
directory is named dir00 to dir09 among its siblings, or with --long-names
after its number in the whole tree, breadth first (drawing000001 on): paths
such as d:\drawing000001\drawing000012\drawing000123\drawing001234\acaddoc.lsp, as deep
and long as real ones: a line of the program's log that names a file three
or more levels down is wider than the log box and wraps. With
--infect N, N of the directories also get an acad.lsp, so the log and the
counters move; with --infect-all, ROOT and every directory get an
acaddoc.lsp, as on a machine where the infection copied itself into every
folder a drawing was opened from. With --deep the tree is shaped like a
real disk's project archive instead: a few levels of ten, then chains of
folders one inside the other, each named in Chinese and English (some 40
bytes, "000123 工程图纸 drawings and sheets"), so that the deepest paths are
some 3,000 bytes long. Run again with --infect-only to put the infection
files back after a scan.
"""
import argparse
import collections
import math
import os

# Folders in a chain of the --deep tree: with its names of some 40 bytes,
# paths of up to about 3,000 bytes, below Linux's 4,096.
DEEP_CHAIN = 72


def directory_paths(root, count, long_names):
    paths, queue = [], collections.deque([root])
    while len(paths) < count:
        parent = queue.popleft()
        for index in range(10):
            if len(paths) == count:
                break
            name = f"drawing{len(paths) + 1:06d}" if long_names else f"dir{index:02d}"
            path = os.path.join(parent, name)
            paths.append(path)
            queue.append(path)
    return paths


def deep_paths(root, count):
    """Breadth first, ten to a folder, until there is a head for every chain;
    then each head's chain, one folder inside the other."""
    def name(number):
        return f"{number:06d} 工程图纸 drawings and sheets"

    heads, queue = [], collections.deque([root])
    while len(heads) < math.ceil(count / DEEP_CHAIN):
        parent = queue.popleft()
        for _ in range(10):
            if len(heads) == math.ceil(count / DEEP_CHAIN):
                break
            heads.append(os.path.join(parent, name(len(heads) + 1)))
            queue.append(heads[-1])
    paths = list(heads)
    for head in heads:
        folder = head
        for _ in range(DEEP_CHAIN - 1):
            if len(paths) == count:
                break
            folder = os.path.join(folder, name(len(paths) + 1))
            paths.append(folder)
    return paths


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("directories", type=int)
    parser.add_argument("files", type=int)
    parser.add_argument("--infect", type=int, default=0)
    parser.add_argument("--infect-all", action="store_true")
    parser.add_argument("--infect-only", action="store_true")
    shape = parser.add_mutually_exclusive_group()
    shape.add_argument("--long-names", action="store_true")
    shape.add_argument("--deep", action="store_true")
    args = parser.parse_args()

    if args.deep:
        paths = deep_paths(args.root, args.directories)
    else:
        paths = directory_paths(args.root, args.directories, args.long_names)
    if not args.infect_only:
        os.makedirs(args.root, exist_ok=True)
        for path in paths:
            os.makedirs(path, exist_ok=True)
        for number in range(args.files):
            folder = paths[number % len(paths)]
            open(os.path.join(folder, f"file{number:07d}.dat"), "wb").close()
    if args.infect_all:
        for path in [args.root] + paths:
            open(os.path.join(path, "acaddoc.lsp"), "wb").close()
        return
    step = max(1, len(paths) // max(1, args.infect))
    for path in paths[::step][: args.infect]:
        open(os.path.join(path, "acad.lsp"), "wb").close()


if __name__ == "__main__":
    main()
