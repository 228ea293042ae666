/*
 * Turns the command line into a set of options or one error text, and puts together the help text.
 * Parsing is a single pass over the arguments: the helpers share the index of the next unread
 * argument and write straight into the result, and the first error ends the pass. Combinations of
 * options are checked only after the pass, so the order in which they are given does not matter.
 * Folders and the log file are taken as plain text and not looked up here. The file names in the
 * help come from the same list that --names refers to.
 */
#include "ui/terminal/clean_folder_options.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "ui/terminal/infection_names.h"

namespace {

// A raw string, printed exactly as it stands, line breaks and backslashes included. It ends in a
// line break, so the names begin on a line of their own. The options are described by hand here
// and below, so a new one has to be added to the text as well as to the parser.
constexpr char usageBeforeNames[] = R"(usage: cadclean [--list [-0]|--yes] [-x] [-j N] [--json] [--log FILE]
                [--hibernated-ok] FOLDER...
       cadclean [the same options, but no FOLDER] [--mount] --all-windows-disks
       cadclean --names | --help | --version

Deletes, with no copy kept, every file in each FOLDER and below it named
like an AutoCAD virus file, in any letter case, whatever its content:
)";

// The line break right after the opening parenthesis closes the last line of names, which
// infectionNamesWrapped() leaves open; the next one makes the empty line. The limit of 23 folders
// is written out here, while the error messages take theirs from mostFolders and mostThreads, so a
// change of a limit has to be carried over by hand.
constexpr char usageAfterNames[] = R"(

A FOLDER is typically a Windows disk mounted read-write. Up to 23 folders
are cleaned in one run, each as a drive of its own: the first as c:, the
next as d:, and so on (q: left out); a folder given twice or one inside
another is refused.

The log (in Chinese) shows each FOLDER as its drive. Standard error shows the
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
  --all-windows-disks
                     the folders are every mounted Windows disk (NTFS, FAT,
                     exFAT) but the running system's own, each taken by its
                     mount's identity; read-only ones are searched and listed
                     with the command that makes them writable; one left
                     alone (hibernated, not mounted, not readable, a user's
                     FUSE mount, hidden or changed while looked at) is named
                     with why in the report, the log and the JSON, and makes
                     the exit code 1; nothing is mounted, unless --mount
  --mount            with --all-windows-disks (as root): mount the Windows
                     partitions not mounted for this run only, in a mount
                     namespace of its own: no other process sees them, and
                     they are gone when it ends, however it ends; read-only
                     first, read-write for a clean only where that is safe
                     (not a hibernated or unclean NTFS, a driver that writes)
  --hibernated-ok    clean a disk whose Windows is hibernated or fast-started
                     too (refused otherwise, exit code 2): what that Windows
                     writes back when it starts may undo the clean or damage
                     the disk
  --json             standard output carries one JSON object per line: each
                     file found, deleted or left, each folder not searched,
                     then the counts; the report goes to standard error and
                     the log only to --log (fields: man cadclean)
  --log FILE         append the log and the report to FILE (UTF-8), with the
                     time and which drive letter is which folder; FILE is
                     made (mode 0600) only once the clean is confirmed, never
                     reached through a symbolic link, and refused when it is
                     not a regular file of yours with one name, or lies in a
                     FOLDER
  -j N, --threads N  read the folders next in turn on N threads besides the
                     clean's own, so that the disk's waits overlap (default:
                     twice the processors, 4 to 16; 4 on a FUSE file system
                     such as ntfs-3g's); -j 0 reads one folder at a time,
                     sparing a failing disk
  --names            print the names above, one a line, and nothing else
  --help             this text
  --version          the version

Short options may be bundled (-xj4), values joined (-j4, --threads=4), and
-- ends the options (a FOLDER named like one after it).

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
found (--list) or left (a clean), or folders not searched or Windows
disks left alone, each listed with its reason; 2 wrong use or a refused
folder, nothing changed; 130 stopped by Ctrl-C (SIGTERM: 143, SIGHUP:
129); 141 stopped because standard output could not be written (a closed
pipe).
)";

// The names the engine checks, each once, wrapped as the rest of the text.
std::string infectionNamesWrapped()
{
    const std::vector<std::string_view> names = distinctInfectionNames();
    std::string text;
    std::size_t lineLength = 0;
    for (const std::string_view name : names) {
        // The 1 is the space before the name. After 70 characters a name of 5 still fits, as 70 +
        // 1 + 5 is 76, and a name of 6 starts a new line. A name longer than 76 is not split but
        // gets a line to itself, because an empty line never breaks.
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
    // No line break at the end: the text that follows brings its own.
    return text;
}

} // namespace

std::string cleanFolderUsage()
{
    return usageBeforeNames + infectionNamesWrapped() + usageAfterNames;
}

// On failure the error text is set and the options hold whatever was read before it, so a caller
// has to look at the error before using them.
ParsedCommandLine parseCleanFolderArguments(const std::vector<std::string>& arguments)
{
    // As getopt_long takes them: short options bundled (-xj4, -0x), a short
    // option's value joined or next (-j4, -j 4), a long option's after = or
    // next (--threads=4, --threads 4), "--" ending the options, "-" a
    // folder. A long option is taken only whole, never abbreviated: a typo
    // must not turn into another option of a program that deletes.
    ParsedCommandLine parsed;
    // A reference into the result, so what the helpers below set is already in place when parsed
    // is returned.
    CleanFolderOptions& options = parsed.options;
    // Returns a copy of the whole result with the error in it, so each failing check can end the
    // function with one return.
    const auto fail = [&parsed](std::string error) {
        parsed.error = std::move(error);
        return parsed;
    };
    const std::string threadsWanted = "-j (--threads) takes a number of threads from 0 to " + std::to_string(mostThreads);
    // Allows one or two digits and nothing else, so "+4", "-1" and "007" are refused and the sum
    // cannot overflow: "12" gives 1, then 1 * 10 + 2. The option is set only after the count has
    // passed the limit too.
    const auto takeThreads = [&options](std::string_view count) {
        unsigned value = 0;
        if (count.empty() || count.size() > 2 || count.find_first_not_of("0123456789") != std::string_view::npos)
            return false;
        for (const char digit : count) value = value * 10 + static_cast<unsigned>(digit - '0');
        if (value > mostThreads) return false;
        options.threads = value;
        return true;
    };
    // The option's value: what follows it in the same argument (from
    // `at`), else the next argument; nothing when there is none.
    std::size_t next = 0;
    // For "-j4" the value starts at 2, inside the argument, and is "4". For "-j" the position
    // equals the length, so the next argument is used up and the main loop does not see it again.
    // That argument is taken whatever it looks like: "-j --list" fails with "not '--list'" instead
    // of turning on the list.
    const auto valueOf = [&](const std::string& argument, std::size_t at) -> std::optional<std::string> {
        if (at < argument.size()) return argument.substr(at);
        if (next == arguments.size()) return std::nullopt;
        return arguments[next++];
    };
    // Returns an empty text on success and the error otherwise. Every option but "threads" is
    // treated as the log file, so it may be called only for these two.
    const auto takeValue = [&](std::string_view option, std::optional<std::string> value) -> std::string {
        if (option == "threads") {
            if (!value) return threadsWanted;
            if (!takeThreads(*value)) return threadsWanted + ", not '" + *value + "'";
            return {};
        }
        if (!value) return "--log takes a file name";
        if (value->empty()) return "--log takes a file name, not an empty text";
        options.logFile = *value;
        return {};
    };
    // Returns false for a name it does not know and then changes nothing. The names are compared
    // whole, which is what keeps an abbreviation such as "--ye" from being taken as "--yes".
    // Giving a flag twice has the same effect as once.
    const auto takeFlag = [&options](std::string_view option) {
        if (option == "list") options.listOnly = true;
        else if (option == "yes") options.confirmed = true;
        else if (option == "one-file-system") options.oneFileSystem = true;
        else if (option == "all-windows-disks") options.allWindowsDisks = true;
        else if (option == "hibernated-ok") options.hibernatedOk = true;
        else if (option == "mount") options.mountForRun = true;
        else if (option == "json") options.json = true;
        else if (option == "names") options.names = true;
        else if (option == "null") options.nullTerminated = true;
        else if (option == "help") options.help = true;
        else if (option == "version") options.version = true;
        else return false;
        return true;
    };
    bool optionsEnded = false;
    while (next < arguments.size()) {
        const std::string& argument = arguments[next++];
        // The ended state is tested first, so after "--" even "-x" or a second "--" is a folder.
        // An empty argument has no leading dash and therefore lands here; it is refused by name,
        // as happens when a quoted shell variable is unset.
        if (optionsEnded || !argument.starts_with('-') || argument == "-") {
            if (argument.empty()) return fail("a folder is an empty text");
            options.folders.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument.starts_with("--")) {
            const std::size_t equals = argument.find('=');
            // For "--threads=4" the sign is at 9, and 7 characters from 2 give "threads". Without
            // a sign, equals is npos and the count is huge, which substr cuts down to the rest of
            // the argument.
            const std::string_view option = std::string_view(argument).substr(2, equals - 2);
            const bool joined = equals != std::string::npos;
            // The two options with a value are dealt with before the flags. Handing valueOf the
            // argument's full length tells it that nothing is joined, so it goes on to the next
            // argument.
            if (option == "threads" || option == "log") {
                // --log= and --threads= give an empty value, not the next argument.
                const std::optional<std::string> value =
                    joined ? std::optional(argument.substr(equals + 1)) : valueOf(argument, argument.size());
                if (const std::string error = takeValue(option, value); !error.empty()) return fail(error);
            } else if (takeFlag(option)) {
                // Refused and not ignored, or "--yes=no" would count as a yes. The flag is already
                // set by then, but the error ends the parsing.
                if (joined) return fail("--" + std::string(option) + " takes no value");
            } else {
                return fail("unknown option --" + std::string(option));
            }
            continue;
        }
        // Goes through the bundled letters after the dash. In "-xj4" the x sets its flag, then j
        // takes the remaining "4". In "-j4x" the value is "4x", which is refused as a number.
        for (std::size_t at = 1; at < argument.size(); ++at) {
            const char letter = argument[at];
            if (letter == 'j') {
                if (const std::string error = takeValue("threads", valueOf(argument, at + 1)); !error.empty())
                    return fail(error);
                // The rest of the argument, if any, was the value of -j and must not be read as
                // more letters.
                break;
            }
            // Only these letters exist: the options that list or confirm have no short form, so
            // "-y" is an unknown option.
            if (letter == '0') options.nullTerminated = true;
            else if (letter == 'x') options.oneFileSystem = true;
            else if (letter == 'h') options.help = true;
            else return fail("unknown option -" + std::string(1, letter));
        }
    }
    // Comes before the checks below, so that "--help" alone does not fail for want of a folder. An
    // unknown option beside it is still reported, since the loop has already read everything.
    if (options.help || options.version || options.names) return parsed;
    if (options.allWindowsDisks && !options.folders.empty())
        return fail("--all-windows-disks takes no folder: it finds the folders itself");
    if (options.mountForRun && !options.allWindowsDisks)
        return fail("--mount goes with --all-windows-disks: it mounts the Windows partitions not mounted");
    // From here on there is at least one folder, or the folders are to be found by
    // --all-windows-disks.
    if (!options.allWindowsDisks && options.folders.empty()) return fail("no folder given");
    // Each folder needs a drive letter of its own: c to z are 24 letters, and 23 remain without q.
    if (options.folders.size() > mostFolders)
        return fail(std::to_string(options.folders.size()) + " folders given: at most " + std::to_string(mostFolders) +
                    " in one run (drives c: to z: but q:)");
    // The two contradict each other, so neither is preferred over the other. Giving neither is
    // accepted here, and confirmed then stays unset.
    if (options.listOnly && options.confirmed) return fail("--list deletes nothing: it takes no --yes");
    // The short form -0 sets the same option and is held to the same rule.
    if (options.nullTerminated && !options.listOnly) return fail("--null goes with --list only");
    if (options.nullTerminated && options.json)
        return fail("--null and --json do not go together: JSON lines end in a line break and escape each path "
                    "themselves (choose one)");
    // Reached only when no check has failed, so the error is still as it was constructed.
    return parsed;
}
