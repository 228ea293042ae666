#pragma once
// Several folders in one run: none may be another, or lie inside another,
// whatever each is called (links, bind mounts, "..").

#include <string>
#include <vector>

#include "platform/linux/unique_fd.h"

struct OpenedFolder {
    const UniqueFd* fd;
    std::string path;  // for the message
};

// Why the folders cannot be cleaned together, or an empty text. Each is
// compared by device and inode with every folder above each other one, up
// to the root, as ".." leads. With `oneFileSystem` the way up ends where
// the file system changes: a walk that stays on one file system never
// reaches a folder on another below it. A bind mount's ".." leads to where
// it is mounted, not to where its folder lies: so each folder is also
// placed in its file system (the mount's own folder, by the mount table,
// and the path below the mount), and one whose place lies inside
// another's on the same device is inside it.
std::string overlappingFolders(const std::vector<OpenedFolder>& folders, bool oneFileSystem);
