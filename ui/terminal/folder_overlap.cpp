/*
 * Looks for a folder that is another one given, or lies inside it, and returns the message about
 * the first such pair, or an empty text. The first pass compares device and inode along the way up
 * from each folder. Only when that finds nothing is the mount table read and each folder placed in
 * its own file system, which shows overlaps hidden by bind mounts. Chains and places keep the
 * index of their folder, so the messages name the right paths.
 */
#include "ui/terminal/folder_overlap.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/linux/mount_checks.h"
#include "platform/linux/mount_table.h"

namespace {

using Identity = std::pair<dev_t, ino_t>;

// The folder itself, then each folder above it.
std::vector<Identity> ancestry(int fd, bool oneFileSystem)
{
    // Stays empty when fstat fails: the caller then passes over the folder in both roles of a
    // pair, and never calls front() on an empty chain.
    std::vector<Identity> chain;
    struct stat status {};
    if (fstat(fd, &status) != 0) return chain;
    chain.emplace_back(status.st_dev, status.st_ino);
    // Owns the descriptor that here borrows from the second step on; the caller's own fd is never
    // put into it.
    UniqueFd current;
    int here = fd;
    // Deep enough for any real tree; a loop of bind mounts cannot keep it going.
    constexpr int deepest = 4096;
    for (int depth = 0; depth < deepest; ++depth) {
        UniqueFd parent(openat(here, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat above {};
        if (!parent.valid() || fstat(parent.get(), &above) != 0) break;
        if (above.st_dev == status.st_dev && above.st_ino == status.st_ino) break;  // the root
        if (oneFileSystem && above.st_dev != status.st_dev) break;
        chain.emplace_back(above.st_dev, above.st_ino);
        status = above;
        // Comes after the openat through the old descriptor, and keeps the new one open for the
        // next step.
        current = std::move(parent);
        here = current.get();
    }
    return chain;
}

struct PlaceInFileSystem {
    unsigned major = 0;
    unsigned minor = 0;
    std::string path;  // from the file system's own root; empty when unknown
};

// Where the folder (opened at `fd`, at `resolved`) lies in its file system:
// its mount, found by the mount id, mounts the file system's folder `root`
// at its point, and the folder lies below that point.
PlaceInFileSystem placeOf(int fd, const std::string& resolved, const std::vector<MountedFileSystem>& mounts)
{
    FolderIdentity identity;
    // An empty path means unknown, and placedInside never matches it.
    if (!identifyFolder(fd, identity) || identity.mountId == 0) return {};
    const auto mount = std::ranges::find(mounts, identity.mountId, &MountedFileSystem::id);
    if (mount == mounts.end()) return {};
    const std::string_view point = mount->mountPoint;
    const std::string_view below = point == "/" ? std::string_view(resolved) : std::string_view(resolved).substr(point.size());
    // The slash test keeps /mnt/disk2 from counting as below a mount at /mnt/disk, where "2" would
    // be left over.
    if (point != "/" && (!resolved.starts_with(point) || (!below.empty() && below.front() != '/'))) return {};
    // A root of "/" is dropped so that it does not double the slash that below starts with. With
    // root /data mounted at /mnt/b, /mnt/b/x becomes /data/x; with root "/" it becomes /x.
    PlaceInFileSystem place {mount->major, mount->minor, mount->root == "/" ? std::string() : mount->root};
    place.path.append(below);
    // The mount point of a whole file system leaves nothing, which would read as unknown.
    if (place.path.empty()) place.path.push_back('/');
    return place;
}

// Equal paths count as inside; the caller tells the two cases apart. The slash after the prefix
// keeps /data/xy out of /data/x.
bool placedInside(const PlaceInFileSystem& inner, const PlaceInFileSystem& outer)
{
    if (inner.path.empty() || outer.path.empty() || inner.major != outer.major || inner.minor != outer.minor) return false;
    const std::string_view within(inner.path);
    return outer.path == "/" || within == outer.path ||
           (within.starts_with(outer.path) && within.size() > outer.path.size() && within[outer.path.size()] == '/');
}

} // namespace

std::string overlappingFolders(const std::vector<OpenedFolder>& folders, bool oneFileSystem)
{
    std::vector<std::vector<Identity>> chains;
    for (const OpenedFolder& folder : folders) chains.push_back(ancestry(folder.fd->get(), oneFileSystem));
    for (std::size_t inner = 0; inner < folders.size(); ++inner) {
        for (std::size_t outer = 0; outer < folders.size(); ++outer) {
            if (inner == outer || chains[outer].empty()) continue;
            const Identity& outerSelf = chains[outer].front();
            // Level 0 is the inner folder itself, so a match there means the same folder; a match
            // higher up means it lies below the outer one. For /a/b and /a, the chain of /a/b
            // meets /a at level 1.
            for (std::size_t level = 0; level < chains[inner].size(); ++level) {
                if (chains[inner][level] != outerSelf) continue;
                if (level == 0)
                    return folders[std::min(inner, outer)].path + " and " + folders[std::max(inner, outer)].path +
                           " are the same folder: give it once";
                return folders[inner].path + " is inside " + folders[outer].path +
                       ", whose clean goes through it: give " + folders[outer].path + " alone";
            }
        }
    }
    const std::vector<MountedFileSystem> mounts = readMountTable();
    std::vector<PlaceInFileSystem> places;
    for (const OpenedFolder& folder : folders) places.push_back(placeOf(folder.fd->get(), folder.path, mounts));
    for (std::size_t inner = 0; inner < folders.size(); ++inner)
        for (std::size_t outer = 0; outer < folders.size(); ++outer)
            if (inner != outer && placedInside(places[inner], places[outer])) {
                if (places[inner].path == places[outer].path)
                    return folders[std::min(inner, outer)].path + " and " + folders[std::max(inner, outer)].path +
                           " are the same folder (a bind mount): give it once";
                return folders[inner].path + " is inside " + folders[outer].path +
                       " (a bind mount of a folder in it), whose clean goes through it: give " +
                       folders[outer].path + " alone";
            }
    return {};
}
