#pragma once
// The Windows disks of this machine: the mounted file systems of a Windows
// kind, and the Windows partitions no one has mounted yet, each with the
// command that mounts it. Nothing is mounted here.

#include <cstddef>
#include <functional>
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

struct WindowsDisk {
    std::string mountPoint;
    std::string source;  // the device (or image) as the mount names it
    std::string type;    // as mounted: "ntfs3", "fuseblk", "vfat", ...
    bool readOnly = false;
    bool hibernated = false;      // its hiberfil.sys says Windows was hibernated or fast-started
    std::string remountCommand;   // for a read-only one: how to make it writable
};

struct LeftOutMount {
    std::string mountPoint;
    std::string why;
};

struct MountedWindowsDisks {
    std::vector<WindowsDisk> disks;
    std::vector<LeftOutMount> leftOut;  // the running system's own
};

// The mounts of a Windows kind: ntfs3, ntfs, vfat, msdos, exfat, and a FUSE
// mount (ntfs-3g, exFAT's) whose source holds an NTFS or exFAT signature
// (`signatureOf` reads it). The system's root and its EFI partition (at
// /boot/efi or /efi) are left out, with the reason. In mount table order.
MountedWindowsDisks selectWindowsDisks(
    const std::vector<MountedFileSystem>& mounts,
    const std::function<std::optional<WindowsFileSystem>(const MountedFileSystem&)>& signatureOf);

// The signature of a mount's file system: its source read as a device or
// image; for a FUSE mount whose source cannot be read, the NTFS extended
// attribute ntfs-3g gives every file.
std::optional<WindowsFileSystem> signatureOfMount(const MountedFileSystem& mount);

// True when the volume's hiberfil.sys starts with "hibr" or "HIBR": Windows
// was hibernated or shut down with fast start-up, and holds the disk's
// state in memory it will write back.
bool isHibernated(const std::string& mountPoint);

struct UnmountedPartition {
    std::string device;        // /dev/sdb2
    WindowsFileSystem kind;
    std::string mountCommand;  // the exact command that mounts it read-write
};

// The block devices holding a Windows file system that no mount of this
// process uses: each partition (or whole disk without partitions) of
// /sys/class/block, by its signature. An EFI system partition is left out.
std::vector<UnmountedPartition> unmountedWindowsPartitions(const std::vector<MountedFileSystem>& mounts);

// The command that mounts `device` (of `kind`) read-write on /mnt/NAME:
// the kernel's ntfs3 where this kernel has it, else ntfs-3g.
std::string mountCommandFor(const std::string& device, WindowsFileSystem kind, bool kernelHasNtfs3);

// A path as a shell word: as it is when it holds only safe characters,
// else in single quotes.
std::string shellWord(const std::string& text);

// "NTFS", "FAT", "exFAT", "BitLocker"
const char* fileSystemName(WindowsFileSystem kind);
