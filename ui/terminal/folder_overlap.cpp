#include "ui/terminal/folder_overlap.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <utility>

namespace {

using Identity = std::pair<dev_t, ino_t>;

// The folder itself, then each folder above it.
std::vector<Identity> ancestry(int fd, bool oneFileSystem)
{
    std::vector<Identity> chain;
    struct stat status {};
    if (fstat(fd, &status) != 0) return chain;
    chain.emplace_back(status.st_dev, status.st_ino);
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
        current = std::move(parent);
        here = current.get();
    }
    return chain;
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
    return {};
}
