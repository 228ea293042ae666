#include "ui/terminal/clean_folder_options.h"

#include <algorithm>
#include <string_view>

#include "scan/infection_removal.h"

namespace {

constexpr char usageBeforeNames[] = R"(usage: cadclean [--list [--null]] [--yes] [--one-file-system] FOLDER
       cadclean --help | --version

Deletes, with no copy kept, every file in FOLDER and below it named like an
AutoCAD virus file, in any letter case, whatever its content:
)";

constexpr char usageAfterNames[] = R"(

FOLDER is typically a Windows disk mounted read-write.

The log (in Chinese) shows FOLDER as drive d:. Standard error shows the
counters and the folder being read while it runs, on a terminal. Afterwards
every file bearing one of the names that is still there is listed, with why
and what to do. A folder named like one of the files is left alone; a
symbolic link is never followed, and one bearing such a name is deleted as
a link, what it points to untouched. Nothing outside FOLDER is read or
changed.

  --list             print the path of every file a clean would delete, one to
                     a line, and change nothing
  -0, --null         with --list: each path as its bytes, not escaped, ended
                     by a NUL instead of a line break (as find -print0), for
                     xargs -0 or read -d ''
  --yes              delete without asking first (needed without a terminal)
  -x, --one-file-system
                     do not go into a disk mounted below FOLDER (each is
                     named); by default mounts below it are cleaned too, as
                     find does, but never proc, sysfs, devtmpfs and their
                     kind, nor a loop (a bind mount of / or of FOLDER)
  --help             this text
  --version          the version

One line stands for one file. In a path, a backslash shows as \\, and a
control character, an invisible or bidirectional character (U+200B, U+202E,
...) or a byte that is not UTF-8 as \xNN, byte by byte. In the log, where \
separates the names, a name's own backslash shows as /, and such a byte as
\\xNN.

Each line of the log is written out as it is made: a file is deleted only
once the line of the one before it is out. A standard output that closes
(head, or less quit early) is a stop: nothing is deleted after it, and
standard error says how many files were.

Ctrl-C stops at the next file: what was deleted so far is listed, nothing
after. A second Ctrl-C ends cadclean at once, saying on standard error how
many files were deleted.

A folder on a file system that does not answer (a FUSE mount such as
ntfs-3g whose program hangs, a failing disk) holds cadclean in the kernel
(state D): the progress line, and after Ctrl-C a line on standard error,
says which folder it waits on and for how long. Ctrl-C asks the kernel to
interrupt the wait; a FUSE file system passes that on to its program, and
when that does not answer, the kernel gives cadclean back only for a signal
that ends it: then a second Ctrl-C ends it at once (the line on standard
error has said how many files were deleted). If it still does not end, the
FUSE program holds the request, and only freeing the mount ends the wait:
umount -l MOUNTPOINT, or as root echo 1 > /sys/fs/fuse/connections/N/abort
(the line on standard error names both).

Exit codes: 0 nothing found (--list) or nothing left (a clean); 1 files
found (--list) or left (a clean), or folders not searched, each listed
with its reason; 2 wrong use or a refused folder, nothing changed; 130
stopped by Ctrl-C (SIGTERM: 143, SIGHUP: 129); 141 stopped because
standard output could not be written (a closed pipe).
)";

// The names the engine checks, each once, wrapped as the rest of the text.
std::string infectionNamesWrapped()
{
    std::vector<std::string_view> names;
    for (const char* name : infectionNameList)
        if (std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
    std::string text;
    std::size_t lineLength = 0;
    for (const std::string_view name : names) {
        if (lineLength > 0 && lineLength + 1 + name.size() > 76) {
            text += '\n';
            lineLength = 0;
        }
        if (lineLength > 0) {
            text += ' ';
            ++lineLength;
        }
        text += name;
        lineLength += name.size();
    }
    return text;
}

} // namespace

std::string cleanFolderUsage()
{
    return usageBeforeNames + infectionNamesWrapped() + usageAfterNames;
}

ParsedCommandLine parseCleanFolderArguments(const std::vector<std::string>& arguments)
{
    ParsedCommandLine parsed;
    CleanFolderOptions& options = parsed.options;
    bool optionsEnded = false;
    bool folderGiven = false;
    const auto fail = [&parsed](std::string error) {
        parsed.error = std::move(error);
        return parsed;
    };
    for (const std::string& argument : arguments) {
        if (!optionsEnded && argument.starts_with("-") && argument != "-") {
            if (argument == "--") optionsEnded = true;
            else if (argument == "--list") options.listOnly = true;
            else if (argument == "--yes") options.confirmed = true;
            else if (argument == "-0" || argument == "--null") options.nullTerminated = true;
            else if (argument == "-x" || argument == "--one-file-system") options.oneFileSystem = true;
            else if (argument == "-h" || argument == "--help") options.help = true;
            else if (argument == "--version") options.version = true;
            else return fail("unknown option " + argument);
            continue;
        }
        if (folderGiven) return fail("one folder only (given: " + options.folder + " and " + argument + ")");
        if (argument.empty()) return fail("the folder is an empty text");
        options.folder = argument;
        folderGiven = true;
    }
    if (options.help || options.version) return parsed;
    if (!folderGiven) return fail("no folder given");
    if (options.listOnly && options.confirmed) return fail("--list deletes nothing: it takes no --yes");
    if (options.nullTerminated && !options.listOnly) return fail("--null goes with --list only");
    return parsed;
}
