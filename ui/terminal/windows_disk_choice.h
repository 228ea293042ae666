#pragma once
// Which mounted disks of a Windows kind --all-windows-disks cleans, which
// it leaves out and why, and the commands a person runs to mount a disk
// read-write.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/mount_table.h"
#include "platform/linux/windows_disks.h"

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

// The command that mounts `device` (of `kind`) read-write on /mnt/NAME:
// the kernel's ntfs3 where this kernel has it, else ntfs-3g.
std::string mountCommandFor(const std::string& device, WindowsFileSystem kind, bool kernelHasNtfs3);

// A path as a shell word: as it is when it holds only safe characters,
// else in single quotes.
std::string shellWord(const std::string& text);

// "NTFS", "FAT", "exFAT", "BitLocker"
const char* fileSystemName(WindowsFileSystem kind);
