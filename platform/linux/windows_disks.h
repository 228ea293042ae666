#pragma once
// What this machine says about its Windows disks: the kind of a volume by
// its signature or by the driver that mounted it, whether Windows left it
// hibernated, and the Windows partitions no one has mounted yet. Nothing is
// mounted here.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/linux/mount_table.h"

enum class WindowsFileSystem { ntfs, fat, exfat, bitlocker };

// The kind of a volume by its first sector (its boot sector's own
// signature); nothing for any other kind.
std::optional<WindowsFileSystem> fileSystemBySignature(std::span<const unsigned char> firstSector);

// The signature read from a device or image; nothing when it cannot be read
// or is not a Windows kind.
std::optional<WindowsFileSystem> fileSystemOfDevice(const std::string& path);

// The kind a kernel driver of a Windows kind mounts: ntfs3, ntfs, vfat,
// msdos, exfat; nothing for any other type (a FUSE mount among them).
std::optional<WindowsFileSystem> fileSystemOfMountType(const std::string& type);

// The signature of a mount's file system: its source read as a device or
// image; for a FUSE mount whose source cannot be read, the NTFS extended
// attribute ntfs-3g gives every file.
std::optional<WindowsFileSystem> signatureOfMount(const MountedFileSystem& mount);

// True when the volume's hiberfil.sys starts with "hibr" or "HIBR": Windows
// was hibernated or shut down with fast start-up, and holds the disk's
// state in memory it will write back.
bool isHibernated(const std::string& mountPoint);

struct UnmountedPartition {
    std::string device;  // /dev/sdb2
    WindowsFileSystem kind;
};

// The block devices holding a Windows file system that no mount of this
// process uses: each partition (or whole disk without partitions) of
// /sys/class/block, by its signature. An EFI system partition is left out.
std::vector<UnmountedPartition> unmountedWindowsPartitions(const std::vector<MountedFileSystem>& mounts);

// This kernel has the ntfs3 driver, built in or as a module.
bool kernelHasNtfs3();
