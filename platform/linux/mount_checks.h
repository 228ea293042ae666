#pragma once
// What the kernel says about where a folder lies: which file, which mount,
// whether a mount begins there, and whether the file system is one of the
// kernel's own (proc, sysfs, devtmpfs, ...) rather than a disk's.

#include <cstdint>

struct FolderIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t mountId = 0;  // 0: this kernel does not say (before 5.8)
    bool mountRootKnown = false;
    bool mountRoot = false;     // a mount begins at this folder

    bool sameFile(const FolderIdentity& other) const { return device == other.device && inode == other.inode; }
};

// False with errno when the kernel gives nothing.
bool identifyFolder(int fd, FolderIdentity& identity);

// The same of the entry `name` in the folder `parent`, found without
// opening it and without asking its file system anything it has not
// cached: a mount whose program does not answer is still told apart.
bool identifyEntry(int parent, const char* name, FolderIdentity& identity);

// Whether a mount begins at `folder`, whose parent folder is `parent`: the
// kernel's own answer where it gives one, else a change of mount id or of
// device from the parent (a bind mount of the same file system is then
// seen only by its mount id).
bool beginsMount(const FolderIdentity& folder, const FolderIdentity& parent);

// proc, sysfs, devtmpfs, devpts, cgroup, debugfs, tracefs, securityfs, bpf,
// configfs, fusectl, pstore, mqueue, hugetlbfs, efivarfs, binfmt_misc,
// autofs and the security modules' file systems: nothing of a disk, and
// files whose deletion could harm the running system.
bool onKernelFileSystem(int fd);
