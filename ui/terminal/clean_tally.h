#pragma once
// What a clean (or a list) met, gathered as it goes, and the report at its
// end: what was deleted, what is left and why, what could not be searched;
// for --json, each of these as a JSON line too.

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/folder_drives/folder_drive.h"
#include "platform/linux/unique_fd.h"
#include "ui/terminal/windows_disk_choice.h"

struct CleanTally {
    std::map<char, std::string> tops;     // each drive's folder, as the kernel resolved it
    std::map<char, UniqueFd> topFolders;  // each drive's folder itself, to ask the kernel why something stays
    bool listOnly = false;
    bool json = false;                 // JSON lines on standard output as well
    bool nullTerminated = false;  // --null: --list's paths raw, each ended by a NUL
    std::size_t met = 0;
    std::size_t listed = 0;
    std::map<char, std::size_t> deleted;  // by drive
    std::map<std::string, int> refusals;  // the drive, the path below its folder, and why it stays
    std::set<std::pair<char, std::string>> foldersWithFinds;
    std::vector<FolderTrouble> unreadFolders;
    std::vector<DiskLeftAlone> disksLeftAlone;
    std::map<char, std::string> remountCommands;  // a read-only Windows disk's drive: how to make it writable  // --all-windows-disks: Windows disks not cleaned, with why
};

// The process-wide tally the drives report into.
CleanTally& cleanTally();

// A file met: counted (a deletion noted for a second stop signal), then,
// once the stop signals are free again, its line written.
void tallyFileMet(const FileOutcome& outcome);
void tallyFileShown(const FileOutcome& outcome);
void tallyFolderTrouble(const FolderTrouble& trouble);

// "c: /mnt/a, d: /mnt/b": which letter is which folder.
std::string driveLettersNote();

// After a list: the summary; the exit code (0 nothing found, 1 found,
// folders unread or disks left alone).
int reportList();

// After a clean: reads again every folder where a file was met and lists
// what is left with its reason; the exit code (0 nothing left, 1 left,
// folders unread or disks left alone). A stop during the re-reading ends it
// with nothing printed: the stop is then reported (reportStopped).
int reportClean();

// After a stop (a signal, or standard output closed): what was done so
// far; the exit code.
int reportStopped(int signal, int exitCode);
