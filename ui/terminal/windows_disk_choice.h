#pragma once
// Which mounts of the machine are Windows disks to clean, which are left
// alone and why, and the commands a person types to mount or make writable
// what is not: decided from the mount table and what the system says of
// each device, never by asking a mount point that may have changed.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/mount_table.h"
#include "platform/linux/windows_disks.h"

struct WindowsDisk {
    MountedFileSystem mount;
    WindowsFileSystem kind = WindowsFileSystem::ntfs;
    bool readOnly = false;
    std::string remountCommand;  // for a read-only one: how to make it writable
};

// A Windows disk, or a mount posing as one, that this run does not clean.
struct DiskLeftAlone {
    std::string path;      // its mount point, or its device when not mounted
    std::string why;
    std::string whatToDo;  // a command where there is one
};

struct MountedWindowsDisks {
    std::vector<WindowsDisk> disks;
    // Not cleaned, though they may hold infected files: a run with any
    // cannot say nothing is left.
    std::vector<DiskLeftAlone> leftAlone;
    // Not Windows disks of their own: the running system's, or one mounted
    // twice (cleaned at its other place).
    std::vector<DiskLeftAlone> notTheirOwn;
};

// The mounts of a Windows kind: ntfs3, ntfs, vfat, msdos, exfat, and a FUSE
// mount (ntfs-3g, fusefat, exFAT's) whose signature (`signatureOf`) is a
// Windows one. A FUSE mount whose program a user other than root runs is
// never taken: it is left alone, with why. So is one hidden under a later
// mount. In mount table order.
MountedWindowsDisks selectWindowsDisks(
    const std::vector<MountedFileSystem>& mounts,
    const std::function<std::optional<WindowsFileSystem>(const MountedFileSystem&)>& signatureOf,
    const DriversHere& drivers);

struct UnmountedPartition {
    std::string device;  // /dev/sdb2
    WindowsFileSystem kind = WindowsFileSystem::ntfs;
    std::string mountCommand;  // the command that mounts it read-write
};

// The Windows partitions no mount uses, each with the command that mounts
// it read-write; the EFI system partition and Microsoft's reserved and
// recovery partitions are not among them. By device name.
std::vector<UnmountedPartition> unmountedWindowsPartitions(const std::vector<BlockVolume>& volumes,
                                                      const std::vector<MountedFileSystem>& mounts,
                                                      const DriversHere& drivers);

// The command that mounts `device` (of `kind`) read-write on /mnt/NAME,
// with a driver present here, else the Debian package that brings one.
std::string mountCommandFor(const std::string& device, WindowsFileSystem kind, const DriversHere& drivers);
