#!/usr/bin/env python3
"""Makes a tree of empty files for the scan benchmark.

    make_tree.py ROOT DIRECTORIES FILES [--infect N | --infect-all]

ROOT gets DIRECTORIES directories (ten subdirectories to a directory,
breadth first) holding FILES files between them, spread evenly. With
--infect N, N of the directories also get an acad.lsp, so the log and the
counters move; with --infect-all, ROOT and every directory get an
acaddoc.lsp, as on a machine where the infection copied itself into every
folder a drawing was opened from. Run again with --infect-only to put the
infection files back after a scan.
"""
import argparse
import os


def directory_paths(root, count):
    paths, queue = [], [root]
    while len(paths) < count:
        parent = queue.pop(0)
        for index in range(10):
            if len(paths) == count:
                break
            path = os.path.join(parent, f"dir{index:02d}")
            paths.append(path)
            queue.append(path)
    return paths


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("directories", type=int)
    parser.add_argument("files", type=int)
    parser.add_argument("--infect", type=int, default=0)
    parser.add_argument("--infect-all", action="store_true")
    parser.add_argument("--infect-only", action="store_true")
    args = parser.parse_args()

    paths = directory_paths(args.root, args.directories)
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
