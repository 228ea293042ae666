#include "ui/terminal/clean_folder_options.h"

#include <algorithm>
#include <string_view>

#include "scan/infection_removal.h"

namespace {

constexpr char usageBeforeNames[] = R"(usage: cadclean [--list] [--yes] [--one-file-system] FOLDER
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
  --yes              delete without asking first (needed without a terminal)
  -x, --one-file-system
                     do not go into a disk mounted below FOLDER (each is
                     named); by default mounts below it are cleaned too, as
                     find does, but never proc, sysfs, devtmpfs and their
                     kind, nor a loop (a bind mount of / or of FOLDER)
  --help             this text
  --version          the version

Ctrl-C stops at once: what was deleted so far is listed, nothing after.

Exit codes: 0 nothing found (--list) or nothing left (a clean); 1 files
found (--list) or left (a clean), or folders not searched, each listed
with its reason; 2 wrong use or a refused folder, nothing
changed; 130 stopped by Ctrl-C.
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
    return parsed;
}
