#pragma once
// What the kernel itself says about a file that stays or a folder that could
// not be read, so that the reason given is the true one: the file's and the
// folder's flags (immutable, append-only), the folder's owner and mode, and
// whether the folder lies on a FUSE file system.

#include <sys/types.h>

#include <string>
#include <string_view>

struct NodeFacts {
    bool known = false;  // the kernel answered a stat of it
    uid_t owner = 0;
    mode_t mode = 0;
    bool immutable = false;   // FS_IMMUTABLE_FL
    bool appendOnly = false;  // FS_APPEND_FL
};

struct RefusalFacts {
    NodeFacts file;           // the file that stays; unknown for a folder
    NodeFacts folder;         // the folder that refuses: the file's, or the one not read
    std::string folderBelow;  // that folder below the top ("a/b"); for a folder not
                              // read, its parent when the parent is what bars the way
    bool onFuse = false;      // the folder is on a FUSE file system
};

// Asked after `name` in `below` (both below the folder `top`) could not be deleted.
RefusalFacts factsOfFileStaying(int top, std::string_view below, std::string_view name);

// Asked after the folder `below` could not be opened or read; `topPath` is
// the top folder's path, for a FUSE mount that bars even a stat of its root.
RefusalFacts factsOfFolderUnread(int top, const std::string& topPath, std::string_view below);

// True when `path` lies on a FUSE mount, by the kernel's table of this
// process's mounts: for a path even a stat of which is refused.
bool pathOnFuseMount(const std::string& path);
