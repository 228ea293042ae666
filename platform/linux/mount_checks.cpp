/*
 * Asks the kernel which file and mount a folder is, and whether its file system is one of the
 * kernel's own. identifyFolder and identifyEntry share one statx call and differ in what they
 * point it at and in its flags; beginsMount then compares the identities they filled.
 * onKernelFileSystem goes by the type number of fstatfs and reads the mount table just for tmpfs
 * and ramfs, where that number does not settle it.
 */
#include "platform/linux/mount_checks.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>

#include <algorithm>
#include <vector>

#include "platform/linux/mount_table.h"

namespace {

// Not in every <linux/magic.h>.
constexpr long fuseControlMagic = 0x65735543;
constexpr long mqueueMagic = 0x19800202;
constexpr long configfsMagic = 0x62656570;

constexpr long kernelFileSystems[] = {
    PROC_SUPER_MAGIC, SYSFS_MAGIC,       DEVPTS_SUPER_MAGIC, CGROUP_SUPER_MAGIC, CGROUP2_SUPER_MAGIC,
    DEBUGFS_MAGIC,    TRACEFS_MAGIC,     SECURITYFS_MAGIC,   BPF_FS_MAGIC,       configfsMagic,
    fuseControlMagic, PSTOREFS_MAGIC,    mqueueMagic,        HUGETLBFS_MAGIC,    EFIVARFS_MAGIC,
    BINFMTFS_MAGIC,   AUTOFS_SUPER_MAGIC, SELINUX_MAGIC,     SMACK_MAGIC,        AAFS_MAGIC,
    NSFS_MAGIC,       BINDERFS_SUPER_MAGIC, RDTGROUP_SUPER_MAGIC, USBDEVICE_SUPER_MAGIC,
};

// devtmpfs answers fstatfs as tmpfs (or ramfs) does: only the mount table
// tells them apart.
bool isDeviceFileSystem(int fd)
{
    FolderIdentity identity;
    // Without a mount id there is no key to look up in the table, and the folder then counts as an
    // ordinary tmpfs.
    if (!identifyFolder(fd, identity) || identity.mountId == 0) return false;
    const std::vector<MountedFileSystem> mounts = readMountTable();
    const auto mount = std::ranges::find(mounts, identity.mountId, &MountedFileSystem::id);
    return mount != mounts.end() && mount->type == "devtmpfs";
}

} // namespace

namespace {

bool identify(int fd, const char* name, int flags, FolderIdentity& identity)
{
    struct statx status {};
    // On failure `identity` stays untouched and errno is that of statx. A link is identified as
    // itself, not as its target.
    if (statx(fd, name, flags | AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_MNT_ID, &status) != 0) return false;
    identity.device = makedev(status.stx_dev_major, status.stx_dev_minor);
    identity.inode = status.stx_ino;
    identity.mountId = (status.stx_mask & STATX_MNT_ID) != 0 ? status.stx_mnt_id : 0;
    // A clear attribute bit means "no" only if the kernel lists that attribute in its mask;
    // otherwise it means "not known", and beginsMount must fall back on ids.
    identity.mountRootKnown = (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0;
    identity.mountRoot = (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    return true;
}

} // namespace

bool identifyFolder(int fd, FolderIdentity& identity)
{
    // The empty name with AT_EMPTY_PATH makes statx answer for `fd` itself.
    return identify(fd, "", AT_EMPTY_PATH, identity);
}

bool identifyEntry(int parent, const char* name, FolderIdentity& identity)
{
    // AT_STATX_DONT_SYNC: a FUSE file system answers from its cache, never
    // asking its program; AT_NO_AUTOMOUNT: an automount point is not mounted.
    return identify(parent, name, AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC, identity);
}

bool beginsMount(const FolderIdentity& folder, const FolderIdentity& parent)
{
    if (folder.mountRootKnown) return folder.mountRoot;
    // Both ids must be known: 0 against a real id would look like a change of mount.
    if (folder.mountId != 0 && parent.mountId != 0) return folder.mountId != parent.mountId;
    return folder.device != parent.device;
}

bool onKernelFileSystem(int fd)
{
    struct statfs fileSystem {};
    if (fstatfs(fd, &fileSystem) != 0) return false;
    const long type = static_cast<long>(fileSystem.f_type);
    for (const long kernelType : kernelFileSystems)
        if (type == kernelType) return true;
    return (type == TMPFS_MAGIC || type == RAMFS_MAGIC) && isDeviceFileSystem(fd);
}
