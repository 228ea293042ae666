#pragma once
// What the system says about Windows file systems: the kind of a volume by
// its boot sector, the block devices holding one, the drivers this kernel
// and this system have. Facts only; the choice of what to clean, and every
// text for a person, lie above.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/mount_table.h"
#include "platform/linux/partition_table.h"

enum class WindowsFileSystem { ntfs, fat, exfat, bitlocker };

// The kind of a volume by its first sector (its boot sector's own
// signature); nothing for any other kind.
std::optional<WindowsFileSystem> fileSystemBySignature(std::span<const unsigned char> firstSector);

// The signature read from a device or image (no link followed, nothing
// that blocks opened); nothing when it cannot be read or is not a Windows
// kind. `error` gets errno when it cannot be opened.
std::optional<WindowsFileSystem> fileSystemOfDevice(const std::string& path, int* error = nullptr);

// The signature of a mount's file system: its source read as a device or
// image; for a FUSE mount whose source cannot be read, the NTFS extended
// attribute ntfs-3g gives every file (asked of the mount point itself, no
// link followed).
std::optional<WindowsFileSystem> signatureOfMount(const MountedFileSystem& mount);

// The mounts with the source of each FUSE mount of root's that names none
// (fusefat gives "fusefat"): the device or image its program, a process of
// root's, was given beside the mount point on its command line.
std::vector<MountedFileSystem> withFuseSources(std::vector<MountedFileSystem> mounts);

// True when the first bytes of a hiberfil.sys are "hibr" or "HIBR": Windows
// was hibernated or shut down with fast start-up, and holds the disk's
// state in memory it will write back.
bool isHibernationHeader(std::string_view head);

struct BlockVolume {
    std::string device;       // /dev/sdb2
    std::string numbers;      // "8:18"
    std::optional<WindowsFileSystem> kind;  // by its signature, when it could be read
    bool unreadable = false;  // this user may not read it (EACCES): its kind is not known
    std::optional<PartitionRole> role;  // by udev's record, else the disk's own table
};

// Every partition (or whole disk without partitions) of /sys/class/block
// that can hold a file system, with what its first sector says, by name.
std::vector<BlockVolume> blockVolumes();

// The file system drivers here: the kernel's (/proc/filesystems, or a
// module of this kernel's that the first mount loads) and the FUSE ones
// installed.
struct DriversHere {
    bool ntfs3 = false;
    bool vfat = false;
    bool exfat = false;
    bool ntfs3g = false;     // ntfs-3g
    bool fusefat = false;    // fusefat
    bool exfatFuse = false;  // mount.exfat-fuse
};
DriversHere driversHere();

// "NTFS", "FAT", "exFAT", "BitLocker"
const char* fileSystemName(WindowsFileSystem kind);
