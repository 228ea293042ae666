#include "platform/linux/windows_disks.h"
#include "ui/terminal/windows_disk_choice.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

std::array<unsigned char, 512> bootSector(std::size_t offset, const char* name, bool endMark = true)
{
    std::array<unsigned char, 512> sector {};
    std::memcpy(sector.data() + offset, name, std::strlen(name));
    if (endMark) {
        sector[510] = 0x55;
        sector[511] = 0xAA;
    }
    return sector;
}

TEST(WindowsDisks, AVolumeIsKnownByItsBootSectorsOwnSignature)
{
    struct Case {
        const char* what;
        std::array<unsigned char, 512> sector;
        std::optional<WindowsFileSystem> kind;
    };
    const Case cases[] = {
        {"NTFS", bootSector(3, "NTFS    "), WindowsFileSystem::ntfs},
        {"exFAT", bootSector(3, "EXFAT   "), WindowsFileSystem::exfat},
        {"BitLocker", bootSector(3, "-FVE-FS-"), WindowsFileSystem::bitlocker},
        {"FAT32", bootSector(82, "FAT32   "), WindowsFileSystem::fat},
        {"FAT16", bootSector(54, "FAT16   "), WindowsFileSystem::fat},
        {"FAT12", bootSector(54, "FAT12   "), WindowsFileSystem::fat},
        {"FAT32 without the boot sector's end mark", bootSector(82, "FAT32   ", false), std::nullopt},
        {"FAT32 named at the FAT16 place only", bootSector(54, "FAT32   "), std::nullopt},
        {"NTFS one byte off", bootSector(4, "NTFS    "), std::nullopt},
        {"ext4 (no signature there)", bootSector(0, ""), std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(fileSystemBySignature(row.sector), row.kind);
    }
    EXPECT_EQ(fileSystemBySignature(std::span<const unsigned char>(bootSector(3, "NTFS    ").data(), 8)), std::nullopt);
}

TEST(WindowsDisks, OnlyWindowsKindsAreTakenLeavingOutTheSystemsOwn)
{
    const std::vector<MountedFileSystem> mounts = parseMountInfo(
        "27 1 254:0 / / rw - ext4 /dev/vda rw\n"
        "28 27 8:1 / /boot/efi rw - vfat /dev/sda1 rw\n"
        "29 27 8:18 / /mnt/win rw - ntfs3 /dev/sdb2 rw\n"
        "30 27 0:41 / /mnt/ntfs\\040g rw - fuseblk /dev/sdc1 rw,user_id=0\n"
        "31 27 0:42 / /mnt/exfat-fuse ro - fuseblk /dev/sdd1 ro,user_id=0\n"
        "32 27 0:43 / /mnt/sshfs rw - fuse.sshfs li@host:/ rw\n"
        "33 27 8:49 / /media/usb ro,nosuid - vfat /dev/sde1 ro\n"
        "34 27 8:18 / /srv/again rw - ntfs3 /dev/sdb2 rw\n"
        "35 27 0:44 / /mnt/other-fuse rw - fuseblk /dev/sdf1 rw\n"
        "36 27 8:65 / /mnt/old ro - ntfs /dev/sdg1 ro\n");
    const auto signatureOf = [](const MountedFileSystem& mount) -> std::optional<WindowsFileSystem> {
        if (mount.source == "/dev/sdc1") return WindowsFileSystem::ntfs;
        if (mount.source == "/dev/sdd1") return WindowsFileSystem::exfat;
        return std::nullopt;
    };
    const MountedWindowsDisks found = selectWindowsDisks(mounts, signatureOf);
    ASSERT_EQ(found.disks.size(), 5u);
    EXPECT_EQ(found.disks[0].mountPoint, "/mnt/win");
    EXPECT_FALSE(found.disks[0].readOnly);
    EXPECT_EQ(found.disks[1].mountPoint, "/mnt/ntfs g");
    EXPECT_EQ(found.disks[2].mountPoint, "/mnt/exfat-fuse");
    EXPECT_TRUE(found.disks[2].readOnly);
    EXPECT_EQ(found.disks[2].remountCommand, "sudo umount /mnt/exfat-fuse && sudo mount -t exfat /dev/sdd1 /mnt/exfat-fuse");
    EXPECT_EQ(found.disks[3].mountPoint, "/media/usb");
    EXPECT_EQ(found.disks[3].remountCommand, "sudo mount -o remount,rw /media/usb");
    EXPECT_EQ(found.disks[4].remountCommand, "sudo umount /mnt/old && sudo mount -t ntfs-3g /dev/sdg1 /mnt/old");
    ASSERT_EQ(found.leftOut.size(), 2u);
    EXPECT_EQ(found.leftOut[0].mountPoint, "/boot/efi");
    EXPECT_EQ(found.leftOut[1].mountPoint, "/srv/again");
    EXPECT_EQ(found.leftOut[1].why, "the same file system as /mnt/win");
}

TEST(WindowsDisks, TheMountCommandNamesTheDriverThisKernelHas)
{
    EXPECT_EQ(mountCommandFor("/dev/sdb2", WindowsFileSystem::ntfs, true),
              "sudo mkdir -p /mnt/sdb2 && sudo mount -t ntfs3 /dev/sdb2 /mnt/sdb2");
    EXPECT_EQ(mountCommandFor("/dev/sdb2", WindowsFileSystem::ntfs, false),
              "sudo mkdir -p /mnt/sdb2 && sudo mount -t ntfs-3g /dev/sdb2 /mnt/sdb2");
    EXPECT_EQ(mountCommandFor("/dev/sdc1", WindowsFileSystem::fat, false),
              "sudo mkdir -p /mnt/sdc1 && sudo mount -t vfat /dev/sdc1 /mnt/sdc1");
    EXPECT_EQ(mountCommandFor("/dev/nvme0n1p3", WindowsFileSystem::exfat, true),
              "sudo mkdir -p /mnt/nvme0n1p3 && sudo mount -t exfat /dev/nvme0n1p3 /mnt/nvme0n1p3");
    EXPECT_EQ(shellWord("/mnt/a b"), "'/mnt/a b'");
    EXPECT_EQ(shellWord("/mnt/it's"), "'/mnt/it'\\''s'");
}

} // namespace
