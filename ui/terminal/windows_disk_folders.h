#pragma once
// --all-windows-disks: the folders to clean are the Windows disks mounted
// on this machine, each opened by the identity the mount table gives it.
// What was found, and what is left alone and why, is said on standard
// error (and, with --json, as JSON lines) before anything is done; what is
// left alone is kept for the end report.

#include <cstddef>
#include <optional>
#include <vector>

#include "ui/terminal/top_folder.h"
#include "ui/terminal/windows_disk_choice.h"

struct WindowsDiskRules {
    bool listOnly = false;
    bool oneFileSystem = false;
    bool json = false;
    bool hibernatedOk = false;  // clean a hibernated Windows's disk too
    std::vector<DiskLeftAlone> alreadyLeftAlone;  // partitions --mount left alone, with why
};

struct WindowsDiskFolders {
    std::vector<TopFolder> folders;  // each disk's root, opened; in mount table order
    std::vector<std::string> remountCommands;  // for each folder: how to make it writable ("" when it is)
    std::vector<DiskLeftAlone> leftAlone;
    std::size_t unreadable = 0;  // partitions or mounts this user may not read, whose kind is not known
};

WindowsDiskFolders windowsDiskFolders(const WindowsDiskRules& rules);

// What a hibernated Windows's disk is, and what to do, for a disk mounted
// at `mountPoint` from `source`.
DiskLeftAlone hibernatedDisk(const std::string& mountPoint, const std::string& source);

// The mount the open folder `fd` lies on, when it is an NTFS whose Windows
// is hibernated (its root's hiberfil.sys, the root opened by its identity).
std::optional<MountedFileSystem> hibernatedMountOf(int fd);

// "N partitions this user cannot read: ..." for a run without root, or "".
std::string unreadableNote(std::size_t unreadable);
