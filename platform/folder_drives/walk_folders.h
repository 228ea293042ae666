#pragma once
// Opening the folders of one drive's walk. A folder is opened beneath its parent
// when the parent was read a moment ago and is still held, and is taken
// only if it is the very folder the parent's listing named (its inode);
// else it is opened beneath the top, as every folder once was. Either way
// the kernel refuses a link or a way out. A folder where a mount begins
// is checked before it is entered: a kernel file system, a loop (the top,
// a folder above it or one on the way down, mounted again) or, staying on
// one file system, any mount, is not entered.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/folder_drives/folder_drive.h"
#include "platform/linux/beneath_open.h"
#include "platform/linux/mount_checks.h"
#include "platform/linux/unique_fd.h"

// A folder read a moment ago, kept open for its subfolders' opening.
struct HeldFolder {
    std::string below;
    UniqueFd fd;
    FolderIdentity identity;
    std::vector<std::pair<std::string, std::uint64_t>> subfolders;  // the engine's name, the listed inode
    std::size_t nextSubfolder = 0;  // the walk opens them in the listing's order
};

struct WalkFolder {
    UniqueFd fd;
    FolderIdentity identity;
    std::optional<NotSearched> skipped;  // set: not opened, and why
    int error = 0;                       // with NotSearched::unreadable
};

// Forgets the drive's held folders and records its top and every folder
// above it.
void startWalk(char drive, int top, const BeneathRules& rules);

// Opens the folder `below` ("" the top) of the drive; `engineName` is its
// last part as the engine names it. For the engine's thread alone: it
// uses and moves the folders held.
WalkFolder openWalkFolder(char drive, const std::string& below, std::string_view engineName);

// The folder holding the one to open, as whoever opens it knows it.
struct ParentFolder {
    int fd = -1;                 // -1: not held, the folder is opened beneath the top
    FolderIdentity identity;
    std::uint64_t listedInode = 0;  // the folder's inode in the parent's listing (with fd)
};

// Opens the folder `below` of the drive as openWalkFolder does, given its
// parent (nullptr: the top, or a parent not known). Safe on any thread
// while the walk runs: it reads only what startWalk recorded.
WalkFolder openWalkFolderBelow(char drive, const std::string& below, const ParentFolder* parent);

// Keeps a folder of the drive just read; the oldest of those kept is let go.
void holdWalkFolder(char drive, HeldFolder folder);

// The descriptors a clean of `drives` folders holds at most besides the
// reading ahead: each drive's top, twice (the walk's and the report's), and
// the folders its walk keeps open; the standard streams, the log, a
// deletion's folder, the re-reading after the walk, the mount table.
std::size_t descriptorsForDrives(std::size_t drives);
