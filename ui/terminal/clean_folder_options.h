#pragma once
// The Linux clean's command line.

#include <string>
#include <vector>

struct CleanFolderOptions {
    bool listOnly = false;       // --list: name what a clean would delete, change nothing
    bool confirmed = false;      // --yes: do not ask before deleting
    bool oneFileSystem = false;  // --one-file-system: do not cross into other mounts
    bool nullTerminated = false; // --null: --list's paths as bytes, each ended by a NUL
    bool help = false;
    bool version = false;
    std::string folder;
};

struct ParsedCommandLine {
    CleanFolderOptions options;
    std::string error;  // empty when the command line is good
};

ParsedCommandLine parseCleanFolderArguments(const std::vector<std::string>& arguments);

// The text of --help, the infection names taken from the engine's own list.
std::string cleanFolderUsage();
