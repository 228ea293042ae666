#pragma once
// A mount taken by the identity the mount table gives it, not by its path:
// its mount point is opened without following any link, and the folder
// opened is taken only when the kernel says it is the root of that very
// mount (its mount id and device). From then on the descriptor is the disk;
// the path serves only to name it.

#include <cstdint>

#include "platform/linux/mount_table.h"
#include "platform/linux/unique_fd.h"

struct OpenedMount {
    UniqueFd fd;          // the mount's root, read-only, for listing; invalid when not opened
    int error = 0;        // why it could not be opened (ELOOP: a link stood on the way)
    bool elsewhere = false;  // its path leads to another mount, or through a link
    std::uint64_t foundId = 0;  // the mount its path leads to instead, when known
};

// Opens `mount`'s root by its mount point. Only the walk to it and the
// opening of its root touch the file system; a FUSE program that does not
// answer holds the opening, as it would any open.
OpenedMount openMountAsListed(const MountedFileSystem& mount);

// The id of the mount `fd` lies on (statx's STATX_MNT_ID; before Linux 5.8,
// /proc/self/fdinfo); 0 when the kernel does not say.
std::uint64_t mountIdOf(int fd);

// True when the path of `mount` still leads, without a link, to the mount
// `fd` is the root of: nothing moved between the look and the use.
bool stillAtItsPlace(int fd, const MountedFileSystem& mount);

// Reads the first bytes of `name` in the folder `folder` (no link
// followed, nothing that blocks opened: a FIFO gives nothing); fewer when
// the file is shorter, none when it cannot be read.
std::string readHeadOf(int folder, const char* name, std::size_t bytes);
