/*
 * Feeds literal text in the format of the kernel's mountinfo table to parseMountInfo and checks
 * the MountedFileSystem records that come back. The later tests pass such records on to
 * mountHolding, which picks the mount a path lies on, and check hasMountOption on plain option
 * strings. The tables are written out in the tests, so the results don't depend on what is mounted
 * on the machine running them.
 */
#include "platform/linux/mount_table.h"

#include <gtest/gtest.h>

namespace {

// One table line and what must come of it. When kept is false the four strings after it are not
// looked at.
struct MountLineCase {
    const char* what;
    const char* line;
    bool kept;
    const char* mountPoint;
    const char* type;
    const char* source;
    const char* options;
};

TEST(MountTable, EachLineOfTheKernelsFormatGivesItsMountWithPathsUnescaped)
{
    // The fields come from both sides of the lone dash: type and source from after it, the options
    // from before it. So the first row expects "rw,relatime" and not the "rw,uid=0" at its end. A
    // doubled backslash here is a single one in the text, followed by three octal digits: 040 is
    // 32, a space, and 134 is 92, a backslash. "\9y" has no octal digit and "\04" has only two, so
    // both must stay as written.
    const MountLineCase cases[] = {
        {"ntfs3 with a shared tag", "36 29 8:18 / /mnt/win rw,relatime shared:12 - ntfs3 /dev/sdb2 rw,uid=0",
         true, "/mnt/win", "ntfs3", "/dev/sdb2", "rw,relatime"},
        {"two optional fields", "40 29 8:33 / /media/li/USB ro,nosuid master:1 shared:7 - vfat /dev/sdc1 ro,fmask=0022",
         true, "/media/li/USB", "vfat", "/dev/sdc1", "ro,nosuid"},
        {"no optional field, escaped spaces",
         "68 47 0:41 / /mnt/Windows\\040Disk\\040C rw,relatime - fuseblk /dev/sdb2 rw,user_id=0", true,
         "/mnt/Windows Disk C", "fuseblk", "/dev/sdb2", "rw,relatime"},
        {"tab, newline and backslash escaped", "69 47 0:42 / /mnt/a\\011b\\012c\\134d rw - tmpfs t\\040mp rw",
         true, "/mnt/a\tb\nc\\d", "tmpfs", "t mp", "rw"},
        {"a backslash not followed by an escape stays", "70 47 0:43 / /mnt/x\\9y\\04 rw - tmpfs none rw", true,
         "/mnt/x\\9y\\04", "tmpfs", "none", "rw"},
        {"UTF-8 names as they are", "71 47 8:1 / /mnt/图纸 rw - exfat /dev/sdd1 rw", true, "/mnt/图纸", "exfat",
         "/dev/sdd1", "rw"},
        {"no separator", "72 47 8:1 / /mnt/a rw ntfs3 /dev/sde1 rw", false, "", "", "", ""},
        {"fields missing after the separator", "73 47 8:1 / /mnt/a rw - ntfs3", false, "", "", "", ""},
        {"device numbers malformed", "74 47 8x1 / /mnt/a rw - ntfs3 /dev/sde1 rw", false, "", "", "", ""},
        {"empty line", "", false, "", "", "", ""},
    };
    for (const MountLineCase& row : cases) {
        SCOPED_TRACE(row.what);
        const std::vector<MountedFileSystem> mounts = parseMountInfo(row.line);
        // This must stop the test when it fails: the checks below read mounts[0], which an empty
        // result doesn't have.
        ASSERT_EQ(mounts.size(), row.kept ? 1u : 0u);
        if (!row.kept) continue;
        EXPECT_EQ(mounts[0].mountPoint, row.mountPoint);
        EXPECT_EQ(mounts[0].type, row.type);
        EXPECT_EQ(mounts[0].source, row.source);
        EXPECT_EQ(mounts[0].mountOptions, row.options);
    }
}

TEST(MountTable, ATableOfSeveralLinesKeepsItsOrderAndDeviceNumbers)
{
    // The bad line stands between two good ones, so the parser must skip it and go on. 8:18 is
    // major 8, minor 18.
    const std::vector<MountedFileSystem> mounts = parseMountInfo(
        "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
        "bad line\n"
        "36 27 8:18 / /mnt/win rw - ntfs3 /dev/sdb2 rw\n");
    ASSERT_EQ(mounts.size(), 2u);
    EXPECT_EQ(mounts[0].mountPoint, "/");
    EXPECT_EQ(mounts[0].major, 254u);
    EXPECT_EQ(mounts[1].mountPoint, "/mnt/win");
    EXPECT_EQ(mounts[1].minor, 18u);
}

TEST(MountTable, TheMountIdIsKeptAndALineWithoutANumberForItIsLeftOut)
{
    // The two lines differ in little but the first field, so "x7" is what makes the second one
    // drop out.
    const std::vector<MountedFileSystem> mounts = parseMountInfo(
        "1234 29 0:5 / /dev rw - devtmpfs udev rw\n"
        "x7 29 0:5 / /dev2 rw - devtmpfs udev rw\n");
    ASSERT_EQ(mounts.size(), 1u);
    EXPECT_EQ(mounts[0].id, 1234u);
}

struct HoldingCase {
    const char* what;
    const char* path;
    const char* mountPoint;
    const char* type;
    unsigned minor;
};

TEST(MountTable, TheMountHoldingAPathIsTheLastOnTheLongestPointAtOrAboveIt)
{
    // The order of the lines matters. /mnt/a/deep comes before /mnt/a, so taking the last match
    // alone would give the wrong mount for /mnt/a/deep/x. /mnt/stacked comes twice, so taking the
    // first of the longest would give ext4 in place of the sshfs mount on top of it.
    const std::vector<MountedFileSystem> mounts = parseMountInfo(
        "21 1 254:1 / / rw - ext4 /dev/vda1 rw\n"
        "30 21 0:44 / /mnt/a/deep rw - tmpfs none rw\n"
        "31 21 8:18 / /mnt/a rw - ext4 /dev/sdb2 rw\n"
        "32 21 0:45 / /mnt/Windows\\040Disk rw - fuseblk /dev/sdc1 rw\n"
        "33 21 0:46 / /mnt/stacked rw - ext4 /dev/sdd1 rw\n"
        "34 33 0:47 / /mnt/stacked rw - fuse.sshfs host: rw\n"
        "35 21 0:48 / /mnt/Windows rw - vfat /dev/sde1 rw\n");
    // Each line of the table has its own minor number, so the minor tells exactly which mount was
    // picked. "/mnt/ab" starts with the text "/mnt/a", but the next character is "b" and not a
    // slash, so it belongs to the root.
    const HoldingCase cases[] = {
        {"the mount point itself", "/mnt/a", "/mnt/a", "ext4", 18},
        {"a folder below it", "/mnt/a/b/c", "/mnt/a", "ext4", 18},
        {"a name that only begins like it", "/mnt/ab", "/", "ext4", 1},
        {"below a name that only begins like it", "/mnt/ab/c", "/", "ext4", 1},
        {"a mount below, listed before the one above", "/mnt/a/deep/x", "/mnt/a/deep", "tmpfs", 44},
        {"beside the mount below", "/mnt/a/deeper", "/mnt/a", "ext4", 18},
        {"an escaped space in the point", "/mnt/Windows Disk/Drawings", "/mnt/Windows Disk", "fuseblk", 45},
        {"a point that is the escaped one's first word", "/mnt/Windows/x", "/mnt/Windows", "vfat", 48},
        {"two mounts on one point: the last", "/mnt/stacked/x", "/mnt/stacked", "fuse.sshfs", 47},
        {"the root", "/", "/", "ext4", 1},
        {"a folder on the root's file system", "/home/li", "/", "ext4", 1},
    };
    for (const HoldingCase& row : cases) {
        SCOPED_TRACE(row.what);
        const std::optional<MountedFileSystem> mount = mountHolding(row.path, mounts);
        ASSERT_TRUE(mount.has_value());
        EXPECT_EQ(mount->mountPoint, row.mountPoint);
        EXPECT_EQ(mount->type, row.type);
        EXPECT_EQ(mount->minor, row.minor);
    }
    // With a root mount in the table every absolute path has a holder; only a table without one
    // can leave a path with none.
    EXPECT_FALSE(mountHolding("/mnt/a", {}).has_value());
}

TEST(MountTable, AnOptionIsMatchedWholeNotAsAPartOfAnother)
{
    // Options are compared between commas. "errors=remount-ro" ends in "ro" and "root=x" begins
    // with it, and neither may count as read-only.
    EXPECT_TRUE(hasMountOption("ro,relatime", "ro"));
    EXPECT_TRUE(hasMountOption("rw,nosuid,ro", "ro"));
    EXPECT_FALSE(hasMountOption("rw,errors=remount-ro", "ro"));
    EXPECT_FALSE(hasMountOption("rw,root=x", "ro"));
}

} // namespace
