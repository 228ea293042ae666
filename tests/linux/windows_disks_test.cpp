/*
 * Checks how Windows volumes are recognised, sorted and put into shell commands, with no real disk
 * and no command run. Boot sector bytes go to fileSystemBySignature. Mount tables are parsed by
 * parseMountInfo and go to selectWindowsDisks together with a signature callback and the drivers
 * present; it sorts mounts into disks, notTheirOwn and leftAlone. The last tests cover volumes
 * that are not mounted. Commands are compared as exact text, so a change in wording or quoting
 * shows up here.
 */
#include "ui/terminal/windows_disk_choice.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

// A sector of zeros with the name copied to the given offset, without its terminating null, and by
// default the 55 AA end mark. The name must fit in the 512 bytes.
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
    // The place matters as much as the name: 3 for NTFS, exFAT and BitLocker, 82 for FAT32, 54 for
    // FAT12 and FAT16. The names are padded to eight characters with spaces, which are part of the
    // comparison data. A right name at the wrong offset gives nothing.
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
    // Eight bytes end in the middle of the name, which runs from 3 to 10, so a short read must
    // give no answer. The temporary sector lives until the end of this statement, long enough for
    // the span.
    EXPECT_EQ(fileSystemBySignature(std::span<const unsigned char>(bootSector(3, "NTFS    ").data(), 8)), std::nullopt);
}

// The two sets name different drivers for the same file systems, so a command shows which set it
// was made from.
const DriversHere kernelDrivers {.ntfs3 = true, .vfat = true, .exfat = true};
const DriversHere fuseDrivers {.ntfs3g = true, .fusefat = true, .exfatFuse = true};

std::vector<std::string> pointsOf(const MountedWindowsDisks& found)
{
    std::vector<std::string> points;
    for (const WindowsDisk& disk : found.disks) points.push_back(disk.mount.mountPoint);
    return points;
}

TEST(WindowsDisks, OnlyWindowsKindsAreTakenLeavingOutTheSystemsOwn)
{
    // Types such as ntfs3 and vfat name the file system themselves, while fuseblk says only that
    // some FUSE driver serves a block device. /srv/again has the same device numbers, 8:18, as
    // /mnt/win, and so is a second view of one file system.
    const std::vector<MountedFileSystem> mounts = parseMountInfo(
        "27 1 254:0 / / rw - ext4 /dev/vda rw\n"
        "28 27 8:1 / /boot/efi rw - vfat /dev/sda1 rw\n"
        "29 27 8:18 / /mnt/win rw - ntfs3 /dev/sdb2 rw\n"
        "30 27 0:41 / /mnt/ntfs\\040g rw - fuseblk /dev/sdc1 rw,user_id=0\n"
        "31 27 0:42 / /mnt/exfat-fuse ro - fuseblk /dev/sdd1 ro,user_id=0\n"
        "32 27 0:43 / /mnt/sshfs rw - fuse.sshfs li@host:/ rw,user_id=0\n"
        "33 27 8:49 / /media/usb ro,nosuid - vfat /dev/sde1 ro\n"
        "34 27 8:18 / /srv/again rw - ntfs3 /dev/sdb2 rw\n"
        "35 27 0:44 / /mnt/other-fuse rw - fuseblk /dev/sdf1 rw,user_id=0\n"
        "36 27 8:65 / /mnt/old ro - ntfs /dev/sdg1 ro\n"
        "37 27 0:45 / /mnt/fat-fuse ro - fuse.fusefat /dev/sdh1 ro,user_id=0\n");
    // Stands in for reading the device's boot sector. It gives nothing for /dev/sdb2, which is
    // still kept by its type ntfs3, and nothing for /dev/sdf1, whose fuseblk mount is then
    // dropped.
    const auto signatureOf = [](const MountedFileSystem& mount) -> std::optional<WindowsFileSystem> {
        if (mount.source == "/dev/sdc1") return WindowsFileSystem::ntfs;
        if (mount.source == "/dev/sdd1") return WindowsFileSystem::exfat;
        if (mount.source == "/dev/sdh1") return WindowsFileSystem::fat;
        return std::nullopt;
    };
    const MountedWindowsDisks found = selectWindowsDisks(mounts, signatureOf, fuseDrivers);
    // The disks come in table order. The ext4 root, the sshfs mount and the unrecognised fuseblk
    // mount are in none of the three lists, as the checks at the end of this test show.
    EXPECT_EQ(pointsOf(found), (std::vector<std::string> {"/mnt/win", "/mnt/ntfs g", "/mnt/exfat-fuse", "/media/usb",
                                                           "/mnt/old", "/mnt/fat-fuse"}));
    EXPECT_FALSE(found.disks[0].readOnly);
    EXPECT_TRUE(found.disks[2].readOnly);
    // Made writable with the drivers this system has: FUSE ones here.
    EXPECT_EQ(found.disks[2].remountCommand,
              "sudo umount /mnt/exfat-fuse && sudo mount -t exfat-fuse /dev/sdd1 /mnt/exfat-fuse");
    // vfat can be switched to writable in place. The old ntfs type and the FUSE mounts are
    // unmounted and mounted afresh with a driver from the given set.
    EXPECT_EQ(found.disks[3].remountCommand, "sudo mount -o remount,rw /media/usb");
    EXPECT_EQ(found.disks[4].remountCommand, "sudo umount /mnt/old && sudo ntfs-3g /dev/sdg1 /mnt/old");
    EXPECT_EQ(found.disks[5].remountCommand, "sudo umount /mnt/fat-fuse && sudo fusefat -o rw+ /dev/sdh1 /mnt/fat-fuse");
    ASSERT_EQ(found.notTheirOwn.size(), 2u);
    EXPECT_EQ(found.notTheirOwn[0].path, "/boot/efi");
    EXPECT_EQ(found.notTheirOwn[1].path, "/srv/again");
    // The first mount of a file system in the table is kept, and the later one points to it.
    EXPECT_EQ(found.notTheirOwn[1].why, "the same file system as /mnt/win");
    EXPECT_TRUE(found.leftAlone.empty());
}

TEST(WindowsDisks, AUsersFuseMountAndAHiddenMountAreLeftAloneWithWhy)
{
    // Three FUSE mounts without root as their owner come first, then the hidden ones. 44 sits on
    // the same point as 43 and covers it. 46 is mounted on /mnt/deep after 45 was mounted below
    // it, so 45 can't be reached. 47 lies below /mnt/under too, but came after 44 and sits on it.
    const std::vector<MountedFileSystem> mounts = parseMountInfo(
        "27 1 254:0 / / rw - ext4 /dev/vda rw\n"
        "40 27 0:50 / /home/li/win rw - fuse /home/li/ntfs.img rw,user_id=1000,group_id=1000\n"
        "41 27 0:51 / /mnt/open rw - fuse.stand_in /dev/sdb1 rw,user_id=1000,allow_other\n"
        "42 27 0:52 / /mnt/no-owner rw - fuseblk /dev/sdb3 rw\n"
        "43 27 8:18 / /mnt/under rw - ntfs3 /dev/sdb2 rw\n"
        "44 43 8:19 / /mnt/under rw - ntfs3 /dev/sdb4 rw\n"
        "45 27 8:20 / /mnt/deep/a rw - ntfs3 /dev/sdb5 rw\n"
        "46 27 0:60 / /mnt/deep rw - tmpfs none rw\n"
        "47 44 8:21 / /mnt/under/inner rw - ntfs3 /dev/sdb6 rw\n");
    // Every FUSE mount passes as NTFS, so those left alone are left for their owner and not for
    // their kind.
    const auto everyFuseNtfs = [](const MountedFileSystem&) -> std::optional<WindowsFileSystem> {
        return WindowsFileSystem::ntfs;
    };
    const MountedWindowsDisks found = selectWindowsDisks(mounts, everyFuseNtfs, fuseDrivers);
    // The one on top, and one mounted on it, are seen; what lies under a later mount is not.
    EXPECT_EQ(pointsOf(found), (std::vector<std::string> {"/mnt/under", "/mnt/under/inner"}));
    // Two mounts share this path; the source tells that the upper one was taken.
    EXPECT_EQ(found.disks[0].mount.source, "/dev/sdb4");
    struct Row {
        const char* path;
        const char* why;
    };
    // A FUSE mount is accepted only with user_id=0, and allow_other doesn't change that. With no
    // user_id at all the owner reads as 18446744073709551615, the largest 64-bit number, so a
    // missing owner counts as not root.
    const Row rows[] = {
        {"/home/li/win", "a FUSE file system mounted by uid 1000, not by root"},
        {"/mnt/open", "a FUSE file system mounted by uid 1000, not by root"},
        {"/mnt/no-owner", "a FUSE file system mounted by uid 18446744073709551615, not by root"},
        {"/mnt/under", "another mount hides it (ntfs3 on /mnt/under)"},
        {"/mnt/deep/a", "another mount hides it (tmpfs on /mnt/deep)"},
    };
    // The rows are compared by index, so the sizes must agree first. The list follows the order of
    // the mount table.
    ASSERT_EQ(found.leftAlone.size(), std::size(rows));
    for (std::size_t index = 0; index < std::size(rows); ++index) {
        SCOPED_TRACE(rows[index].path);
        EXPECT_EQ(found.leftAlone[index].path, rows[index].path);
        // Finding the text at position 0 means that the reason begins with it; more may follow.
        EXPECT_EQ(found.leftAlone[index].why.rfind(rows[index].why, 0), 0u) << found.leftAlone[index].why;
        EXPECT_FALSE(found.leftAlone[index].whatToDo.empty());
    }
    // The unmount is for the user who made the mount, the new mount for root. Source and mount
    // point are carried over from the table line.
    EXPECT_EQ(found.leftAlone[0].whatToDo, "to clean the disk, unmount it (as that user: fusermount3 -u /home/li/win) "
                                           "and mount it as root: sudo ntfs-3g /home/li/ntfs.img /home/li/win");
}

TEST(WindowsDisks, AMountPointOfHostileBytesGivesCommandsThatWorkAsPrinted)
{
    const std::vector<MountedFileSystem> mounts =
        parseMountInfo("29 27 8:18 / /mnt/e\x1b]0;x\x07\\012y\xff ro - ntfs /dev/sdb2 ro\n");
    const MountedWindowsDisks found = selectWindowsDisks(mounts, {}, fuseDrivers);
    ASSERT_EQ(found.disks.size(), 1u);
    // The $'...' form lets the shell turn each escape back into its byte, while the printed
    // command holds only visible characters. The newline, octal 012, comes out as \x0a; the shell
    // reads two hex digits at most, so the "y" after it stays a letter.
    EXPECT_EQ(found.disks[0].remountCommand, "sudo umount $'/mnt/e\\x1b]0;x\\x07\\x0ay\\xff' && sudo ntfs-3g "
                                             "/dev/sdb2 $'/mnt/e\\x1b]0;x\\x07\\x0ay\\xff'");
}

TEST(WindowsDisks, TheMountCommandNamesADriverPresentHereOrItsPackage)
{
    struct Row {
        const char* device;
        WindowsFileSystem kind;
        DriversHere drivers;
        const char* command;
    };
    // The folder under /mnt is named after the last part of the device path. With no driver for
    // the kind, the install step is put before the mount, and the && chain stops at the first
    // failure. BitLocker needs an unlock first: what gets mounted is the mapped device
    // sde1-unlocked, but the folder keeps the partition's name.
    const Row rows[] = {
        {"/dev/sdb2", WindowsFileSystem::ntfs, kernelDrivers, "sudo mkdir -p /mnt/sdb2 && sudo mount -t ntfs3 /dev/sdb2 /mnt/sdb2"},
        {"/dev/sdb2", WindowsFileSystem::ntfs, fuseDrivers, "sudo mkdir -p /mnt/sdb2 && sudo ntfs-3g /dev/sdb2 /mnt/sdb2"},
        {"/dev/sdb2", WindowsFileSystem::ntfs, {}, "sudo mkdir -p /mnt/sdb2 && sudo apt-get install ntfs-3g && sudo ntfs-3g /dev/sdb2 /mnt/sdb2"},
        {"/dev/sdc1", WindowsFileSystem::fat, kernelDrivers, "sudo mkdir -p /mnt/sdc1 && sudo mount -t vfat /dev/sdc1 /mnt/sdc1"},
        {"/dev/sdc1", WindowsFileSystem::fat, fuseDrivers, "sudo mkdir -p /mnt/sdc1 && sudo fusefat -o rw+ /dev/sdc1 /mnt/sdc1"},
        {"/dev/sdc1", WindowsFileSystem::fat, {}, "sudo mkdir -p /mnt/sdc1 && sudo apt-get install fusefat && sudo fusefat -o rw+ /dev/sdc1 /mnt/sdc1"},
        {"/dev/nvme0n1p3", WindowsFileSystem::exfat, kernelDrivers, "sudo mkdir -p /mnt/nvme0n1p3 && sudo mount -t exfat /dev/nvme0n1p3 /mnt/nvme0n1p3"},
        {"/dev/sdd1", WindowsFileSystem::exfat, fuseDrivers, "sudo mkdir -p /mnt/sdd1 && sudo mount -t exfat-fuse /dev/sdd1 /mnt/sdd1"},
        {"/dev/sdd1", WindowsFileSystem::exfat, {}, "sudo mkdir -p /mnt/sdd1 && sudo apt-get install exfat-fuse && sudo mount -t exfat-fuse /dev/sdd1 /mnt/sdd1"},
        {"/dev/sde1", WindowsFileSystem::bitlocker, kernelDrivers, "sudo cryptsetup bitlkOpen /dev/sde1 sde1-unlocked && sudo mkdir -p /mnt/sde1 && sudo mount -t ntfs3 /dev/mapper/sde1-unlocked /mnt/sde1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        EXPECT_EQ(mountCommandFor(row.device, row.kind, row.drivers), row.command);
    }
}

TEST(WindowsDisks, UnmountedPartitionsLeaveOutWindowsOwnAndWhatIsMounted)
{
    // The two mounts are matched in different ways. /dev/sdb2 has its own numbers 8:18 in the
    // table, but the FUSE mount shows 0:41 and not 8:19, so only its source path tells that
    // /dev/sdb3 is in use.
    const std::vector<MountedFileSystem> mounts = parseMountInfo(
        "29 27 8:18 / /mnt/win rw - ntfs3 /dev/sdb2 rw\n"
        "30 27 0:41 / /mnt/fuse rw - fuseblk /dev/sdb3 rw,user_id=0\n");
    // The EFI, recovery and reserved partitions are left out for their role although their file
    // systems are known. /dev/sdc has no role, as a disk without a partition table would, and is
    // still offered. The last row has no known file system and is left out.
    const std::vector<BlockVolume> volumes = {
        {"/dev/sdb1", "8:17", WindowsFileSystem::fat, false, PartitionRole::efiSystem},
        {"/dev/sdb2", "8:18", WindowsFileSystem::ntfs, false, PartitionRole::data},
        {"/dev/sdb3", "8:19", WindowsFileSystem::ntfs, false, PartitionRole::data},
        {"/dev/sdb4", "8:20", WindowsFileSystem::ntfs, false, PartitionRole::windowsRecovery},
        {"/dev/sdb5", "8:21", WindowsFileSystem::ntfs, false, PartitionRole::microsoftReserved},
        {"/dev/sdb6", "8:22", WindowsFileSystem::exfat, false, PartitionRole::data},
        {"/dev/sdc", "8:32", WindowsFileSystem::fat, false, std::nullopt},
        {"/dev/sdd1", "8:49", std::nullopt, true, std::nullopt},
    };
    const std::vector<UnmountedPartition> found = unmountedWindowsPartitions(volumes, mounts, kernelDrivers);
    // Two of the eight volumes remain, in the order given.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].device, "/dev/sdb6");
    EXPECT_EQ(found[0].mountCommand, "sudo mkdir -p /mnt/sdb6 && sudo mount -t exfat /dev/sdb6 /mnt/sdb6");
    EXPECT_EQ(found[1].device, "/dev/sdc");
}

} // namespace
