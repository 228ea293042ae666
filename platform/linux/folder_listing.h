#pragma once
// One folder read in one pass: every entry's name and whether it is a
// folder, kept while the engine asks its questions of that folder.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/mount_checks.h"
#include "platform/linux/unique_fd.h"

struct ListedEntry {
    std::uint32_t nameOffset = 0;
    std::uint32_t nameLength = 0;
    std::uint64_t inode = 0;  // as the listing gives it
    bool isFolder = false;
    bool gone = false;  // deleted since the folder was read
};

struct FolderListing {
    std::string folderText;  // the engine's text of the folder, "d:\a\b\"
    std::string below;       // its path below the drive's folder, "a/b"
    UniqueFd fd;             // invalid: the folder was not searched
    FolderIdentity identity;
    std::string names;       // every entry's name as the engine sees it, back to back
    std::vector<ListedEntry> entries;

    std::string_view nameOf(const ListedEntry& entry) const
    {
        return std::string_view(names).substr(entry.nameOffset, entry.nameLength);
    }
};

// Reads every entry of the open folder but "." and "..". A link is an entry
// like a file: never a folder, never followed. Returns 0, or the error that
// broke the reading off (the entries read before it are kept).
int readFolderEntries(FolderListing& listing);
