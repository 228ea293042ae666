#include "platform/linux/refusal_facts.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <filesystem>

#include "platform/linux/beneath_open.h"
#include "platform/linux/mount_table.h"
#include "platform/linux/unique_fd.h"

namespace {

constexpr unsigned long flagAttributes = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;

// The node `name` in `folder` ("" for the folder itself), never following a
// link. statx gives the flags without opening the node; a file system that
// does not give them there is asked by FS_IOC_GETFLAGS, as lsattr asks, on
// a file or folder opened for reading only (never a device or a pipe).
NodeFacts nodeFacts(int folder, const std::string& name)
{
    NodeFacts facts;
    struct statx status {};
    const int at = AT_SYMLINK_NOFOLLOW | (name.empty() ? AT_EMPTY_PATH : 0);
    if (statx(folder, name.c_str(), at, STATX_UID | STATX_MODE, &status) != 0) return facts;
    facts.known = true;
    facts.owner = status.stx_uid;
    facts.mode = status.stx_mode;
    if ((status.stx_attributes_mask & flagAttributes) == flagAttributes) {
        facts.immutable = (status.stx_attributes & STATX_ATTR_IMMUTABLE) != 0;
        facts.appendOnly = (status.stx_attributes & STATX_ATTR_APPEND) != 0;
        return facts;
    }
    if (!S_ISREG(facts.mode) && !S_ISDIR(facts.mode)) return facts;
    constexpr int readOnly = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const UniqueFd node(name.empty() ? fcntl(folder, F_DUPFD_CLOEXEC, 0) : openat(folder, name.c_str(), readOnly));
    int flags = 0;
    if (node.valid() && ioctl(node.get(), FS_IOC_GETFLAGS, &flags) == 0) {
        facts.immutable = (flags & FS_IMMUTABLE_FL) != 0;
        facts.appendOnly = (flags & FS_APPEND_FL) != 0;
    }
    return facts;
}

bool onFuse(int fd)
{
    struct statfs fileSystem {};
    return fstatfs(fd, &fileSystem) == 0 && static_cast<long>(fileSystem.f_type) == FUSE_SUPER_MAGIC;
}

std::string_view parentOf(std::string_view below)
{
    const std::size_t slash = below.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : below.substr(0, slash);
}

std::string_view lastPartOf(std::string_view below)
{
    const std::size_t slash = below.rfind('/');
    return slash == std::string_view::npos ? below : below.substr(slash + 1);
}

} // namespace

RefusalFacts factsOfFileStaying(int top, std::string_view below, std::string_view name)
{
    RefusalFacts facts;
    facts.folderBelow = below;
    const UniqueFd folder = openFolderBeneath(top, below, BeneathRules{});
    if (!folder.valid()) return facts;
    facts.folder = nodeFacts(folder.get(), "");
    facts.file = nodeFacts(folder.get(), std::string(name));
    facts.onFuse = onFuse(folder.get());
    return facts;
}

RefusalFacts factsOfFolderUnread(int top, const std::string& topPath, std::string_view below)
{
    RefusalFacts facts;
    facts.folderBelow = below;
    if (const UniqueFd folder = openFolderBeneath(top, below, BeneathRules{}); folder.valid()) {
        facts.folder = nodeFacts(folder.get(), "");
        facts.onFuse = onFuse(folder.get());
        return facts;
    }
    facts.onFuse = pathOnFuseMount(below.empty() ? topPath : topPath + "/" + std::string(below));
    if (below.empty()) return facts;
    const UniqueFd parent = openFolderBeneath(top, parentOf(below), BeneathRules{});
    if (!parent.valid()) return facts;
    facts.folder = nodeFacts(parent.get(), std::string(lastPartOf(below)));
    // Not even a stat of the folder: its parent may be listed but not
    // entered (no x), and it is the parent that bars the way.
    if (!facts.folder.known) {
        facts.folder = nodeFacts(parent.get(), "");
        facts.folderBelow = parentOf(below);
    }
    return facts;
}

bool pathOnFuseMount(const std::string& path)
{
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    if (error) resolved = std::filesystem::absolute(path, error).lexically_normal();
    std::string wanted = resolved.string();
    while (wanted.size() > 1 && wanted.ends_with('/')) wanted.pop_back();
    const std::optional<MountedFileSystem> mount = mountHolding(wanted, readMountTable());
    return mount && isFuseType(mount->type);
}
