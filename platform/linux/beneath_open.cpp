#include "platform/linux/beneath_open.h"

#include <fcntl.h>
#include <linux/limits.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "platform/linux/mount_checks.h"

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Set once, before any folder is read ahead; a kernel that answers ENOSYS
// later sets it from whichever thread meets it.
std::atomic<bool> partByPart = false;

int openat2Folder(int top, const std::string& below, const BeneathRules& rules)
{
    open_how how{};
    how.flags = folderFlags;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    if (rules.oneFileSystem) how.resolve |= RESOLVE_NO_XDEV;
    // EAGAIN: a rename elsewhere on the file system raced the lookup; the
    // kernel asks for the lookup to be made again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const long fd = syscall(SYS_openat2, top, below.empty() ? "." : below.c_str(), &how, sizeof how);
        if (fd >= 0 || errno != EAGAIN) return static_cast<int>(fd);
    }
    return -1;
}

// Without openat2: each name on its own, relative to its parent's
// descriptor and never following a link, so that the path is never resolved
// again from the root. Staying on one mount, each folder is checked by the
// kernel's word for a mount beginning there (or its mount id): a bind
// mount of the same file system keeps the device number.
UniqueFd openPartByPart(int top, std::string_view below, const BeneathRules& rules)
{
    FolderIdentity parent;
    if (rules.oneFileSystem && !identifyFolder(top, parent)) return UniqueFd();
    UniqueFd current(fcntl(top, F_DUPFD_CLOEXEC, 0));
    while (current.valid() && !below.empty()) {
        const std::size_t slash = below.find('/');
        const std::string name(below.substr(0, slash));
        below = slash == std::string_view::npos ? std::string_view() : below.substr(slash + 1);
        if (name.empty() || name == "." || name == "..") {
            errno = EINVAL;
            return UniqueFd();
        }
        // Staying on one mount, a mount is told by the kernel's word about
        // the name before it is opened: opening it would already ask its
        // file system, which may be one whose program does not answer.
        FolderIdentity entry;
        if (rules.oneFileSystem && identifyEntry(current.get(), name.c_str(), entry) && beginsMount(entry, parent)) {
            errno = EXDEV;
            return UniqueFd();
        }
        current = UniqueFd(openat(current.get(), name.c_str(), folderFlags));
        if (!current.valid() || !rules.oneFileSystem) continue;
        FolderIdentity folder;
        if (!identifyFolder(current.get(), folder)) return UniqueFd();
        if (beginsMount(folder, parent)) {
            errno = EXDEV;
            return UniqueFd();
        }
        parent = folder;
    }
    return current;
}

// A path longer than the kernel takes in one call is opened a piece at a
// time, each piece beneath the folder the one before opened.
constexpr std::size_t longestPiece = PATH_MAX - 256;

UniqueFd openLongBeneath(int top, std::string_view below, const BeneathRules& rules)
{
    UniqueFd current;
    int from = top;
    do {
        std::string_view piece = below;
        if (piece.size() > longestPiece) {
            const std::size_t slash = below.rfind('/', longestPiece);
            if (slash == std::string_view::npos || slash == 0) {
                errno = ENAMETOOLONG;
                return UniqueFd();
            }
            piece = below.substr(0, slash);
        }
        below = below.substr(piece.size() == below.size() ? piece.size() : piece.size() + 1);
        const int fd = openat2Folder(from, std::string(piece), rules);
        if (fd < 0) return UniqueFd();
        current = UniqueFd(fd);
        from = current.get();
    } while (!below.empty());
    return current;
}

} // namespace

UniqueFd openFolderBeneath(int top, std::string_view below, const BeneathRules& rules)
{
    if (!partByPart) {
        UniqueFd opened = openLongBeneath(top, below, rules);
        if (opened.valid() || errno != ENOSYS) return opened;
        partByPart = true;
    }
    return openPartByPart(top, below, rules);
}

int checkOpenat2(int top, const BeneathRules& rules)
{
    if (partByPart) return 0;
    const int opened = openat2Folder(top, std::string(), rules);
    if (opened >= 0) {
        close(opened);
        return 0;
    }
    const int refusal = errno;
    // The folder itself may refuse (no search permission): then the plain
    // call fails too, and openat2 is no worse than opening part by part.
    const UniqueFd plain(openat(top, ".", folderFlags));
    if (!plain.valid()) return 0;
    partByPart = true;
    return refusal;
}

bool openingPartByPart()
{
    return partByPart;
}
