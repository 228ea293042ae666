#pragma once
// The Linux clean's command line.

#include <optional>
#include <string>
#include <vector>

struct CleanFolderOptions {
    bool listOnly = false;       // --list: name what a clean would delete, change nothing
    bool confirmed = false;      // --yes: do not ask before deleting
    bool oneFileSystem = false;  // --one-file-system: do not cross into other mounts
    bool allWindowsDisks = false; // --all-windows-disks: every mounted Windows disk is a folder
    bool mountForRun = false;    // --mount: the Windows partitions not mounted, mounted for this run only
    bool hibernatedOk = false;   // --hibernated-ok: clean a disk whose Windows is hibernated, accepting the risk
    bool json = false;           // --json: JSON lines on standard output
    std::string logFile;         // --log FILE: the log appended to FILE
    bool names = false;          // --names: the infection names, one a line
    bool nullTerminated = false; // --null: --list's paths as bytes, each ended by a NUL
    std::optional<unsigned> threads; // --threads N: folders read ahead on N threads (0: none)
    bool help = false;
    bool version = false;
    std::vector<std::string> folders;  // in the order given: drive c:, d:, ... (q: left out)
};

struct ParsedCommandLine {
    CleanFolderOptions options;
    std::string error;  // empty when the command line is good
};

ParsedCommandLine parseCleanFolderArguments(const std::vector<std::string>& arguments);

// Threads reading ahead, at most: more only wait on one another.
inline constexpr unsigned mostThreads = 64;

// As many folders as the engine has drives (c: to z: but q:).
inline constexpr std::size_t mostFolders = 23;

// The text of --help, the infection names taken from the engine's own list.
std::string cleanFolderUsage();
