#pragma once
// What a clean (or a list) met, gathered as it goes, and the report at its
// end: what was deleted, what is left and why, what could not be searched.

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/linux/folder_drive.h"
#include "platform/linux/unique_fd.h"

struct CleanTally {
    std::string top;  // the folder, as the kernel resolved it
    UniqueFd topFolder;  // the folder itself, to ask the kernel why something stays
    bool listOnly = false;
    bool nullTerminated = false;  // --null: --list's paths raw, each ended by a NUL
    std::size_t met = 0;
    std::size_t deleted = 0;
    std::map<std::string, int> refusals;  // the path below the folder, and why it stays
    std::set<std::string> foldersWithFinds;
    std::vector<FolderTrouble> unreadFolders;
};

// The process-wide tally the drive reports into.
CleanTally& cleanTally();

void tallyFileMet(const FileOutcome& outcome);
void tallyFolderTrouble(const FolderTrouble& trouble);

// After a list: the summary; the exit code (0 nothing found, 1 found or
// folders unread).
int reportList();

// After a clean: reads again every folder where a file was met and lists
// what is left with its reason; the exit code (0 nothing left, 1 left or
// folders unread).
int reportClean();

// After a stop (a signal, or standard output closed): what was done so far.
void reportStopped(int signal);
