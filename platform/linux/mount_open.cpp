/*
 * Opens the root of a mounted file system and checks that it is the very mount the table listed.
 * openMountAsListed takes an O_PATH descriptor of the mount point, has isRootOf compare its mount
 * id and device, and then opens "." from that same descriptor, so the check and the opening
 * concern one folder. stillAtItsPlace walks the path afresh and repeats the check for a descriptor
 * already held.
 */
#include "platform/linux/mount_open.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <string_view>

namespace {

// The path opened as a place (O_PATH: nothing of the file system asked but
// the walk), no link followed on the way: openat2's RESOLVE_NO_SYMLINKS,
// else name by name with O_NOFOLLOW from the root's descriptor, never a
// path resolved again.
UniqueFd openPlaceWithoutLinks(const std::string& path)
{
    open_how how {};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long fd = syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
    if (fd >= 0) return UniqueFd(static_cast<int>(fd));
    // These errors can mean that the call itself is unknown, filtered or not understood, so the
    // slower walk is tried. Others, such as ELOOP, are answers about the path and stay in errno
    // for openMountAsListed.
    if (errno != ENOSYS && errno != EPERM && errno != EACCES && errno != EINVAL) return UniqueFd();
    UniqueFd place(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::size_t start = 0;
    while (place.valid() && start < path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        const std::string name = path.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == ".") continue;
        // A step up could leave the path that was listed; EXDEV makes openMountAsListed report it
        // as elsewhere.
        if (name == "..") {
            errno = EXDEV;
            return UniqueFd();
        }
        // openat runs before the assignment, while the parent's descriptor is still held.
        // O_DIRECTORY makes a link in this position fail with ENOTDIR.
        place = UniqueFd(openat(place.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return place;
}

std::uint64_t mountIdFromFdInfo(int fd)
{
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(fd));
    std::string key;
    std::uint64_t value = 0;
    while (info >> key) {
        // The line reads "mnt_id:" and a number; for other keys the rest of the line is skipped,
        // so that its values are not taken for keys.
        if (key == "mnt_id:" && info >> value) return value;
        info.ignore(4096, '\n');
    }
    return 0;
}

bool isRootOf(int place, const MountedFileSystem& mount, std::uint64_t& foundId)
{
    // Cached attributes suffice for the mount id and the device: a FUSE
    // program is not asked.
    struct statx status {};
    if (statx(place, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_MNT_ID | STATX_INO, &status) != 0) return false;
    // Set before the comparison, so that the caller learns where the path leads even when the
    // answer is false.
    foundId = (status.stx_mask & STATX_MNT_ID) != 0 ? status.stx_mnt_id : mountIdFromFdInfo(place);
    // A kernel that does not report the attribute is given the benefit of the doubt; the id and
    // device must still match.
    const bool mountRoot = (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) == 0 ||
                           (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    return foundId == mount.id && mountRoot && status.stx_dev_major == mount.major &&
           status.stx_dev_minor == mount.minor;
}

} // namespace

OpenedMount openMountAsListed(const MountedFileSystem& mount)
{
    OpenedMount opened;
    const UniqueFd place = openPlaceWithoutLinks(mount.mountPoint);
    if (!place.valid()) {
        opened.error = errno;
        // ELOOP and ENOTDIR can come from a link on the way, EXDEV from "..", ENOENT from a path
        // that is gone. An error such as EACCES says nothing of where the path leads, so it is
        // reported as an error alone.
        opened.elsewhere = errno == ELOOP || errno == EXDEV || errno == ENOTDIR || errno == ENOENT;
        return opened;
    }
    if (!isRootOf(place.get(), mount, opened.foundId)) {
        opened.elsewhere = true;
        return opened;
    }
    // The place is the mount itself: opened for reading from it, so that
    // nothing of the path is looked at again.
    opened.fd = UniqueFd(openat(place.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!opened.fd.valid()) opened.error = errno;
    return opened;
}

std::uint64_t mountIdOf(int fd)
{
    struct statx status {};
    if (statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_MNT_ID, &status) == 0 &&
        (status.stx_mask & STATX_MNT_ID) != 0)
        return status.stx_mnt_id;
    return mountIdFromFdInfo(fd);
}

bool stillAtItsPlace(int fd, const MountedFileSystem& mount)
{
    const UniqueFd place = openPlaceWithoutLinks(mount.mountPoint);
    std::uint64_t foundId = 0;
    return place.valid() && isRootOf(place.get(), mount, foundId) && mountIdOf(fd) == mount.id;
}

std::string readHeadOf(int folder, const char* name, std::size_t bytes)
{
    // O_NONBLOCK lets the open of a FIFO return at once instead of waiting for a writer; fstat on
    // the opened descriptor then turns away whatever is not a regular file.
    const UniqueFd file(openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (!file.valid() || fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
    std::string head(bytes, '\0');
    const ssize_t count = pread(file.get(), head.data(), bytes, 0);
    // A failed read returns -1, which as a size would be enormous; it becomes an empty result.
    head.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    return head;
}
