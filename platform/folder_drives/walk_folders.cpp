#include "platform/folder_drives/walk_folders.h"

#include <fcntl.h>

#include <array>
#include <cerrno>
#include <deque>

namespace {

// A breadth-first walk down a chain of folders opens each folder right
// after its parent; a few more serve a parent with a sibling or two.
constexpr std::size_t heldFolderCount = 16;

// The engine's walk goes level by level over every drive at once (c:\,
// d:\, then c:'s folders, d:'s, ...): each drive keeps its own top, rules
// and held folders.
struct DriveWalk {
    int topFd = -1;
    BeneathRules rules;
    std::vector<FolderIdentity> topAndAbove;
    std::deque<HeldFolder> heldFolders;
};
std::array<DriveWalk, 26> driveWalks;

DriveWalk& walkOf(char drive)
{
    static DriveWalk none;
    if (drive < 'a' || drive > 'z') return none;
    return driveWalks[static_cast<std::size_t>(drive - 'a')];
}

constexpr int pathFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

WalkFolder notSearched(NotSearched why, int error = 0)
{
    WalkFolder folder;
    folder.skipped = why;
    folder.error = error;
    return folder;
}

WalkFolder notOpened(int error)
{
    switch (error) {
    case ENOENT:
        return notSearched(NotSearched::vanished);
    case ELOOP:
    case ENOTDIR:
        return notSearched(NotSearched::notAFolder);
    default:
        return notSearched(NotSearched::unreadable, error);
    }
}

HeldFolder* heldFolder(DriveWalk& walk, std::string_view below)
{
    for (HeldFolder& held : walk.heldFolders)
        if (held.below == below) return &held;
    return nullptr;
}

std::optional<std::uint64_t> listedInode(HeldFolder& parent, std::string_view engineName)
{
    const std::size_t count = parent.subfolders.size();
    for (std::size_t step = 0; step < count; ++step) {
        const std::size_t at = (parent.nextSubfolder + step) % count;
        if (parent.subfolders[at].first != engineName) continue;
        parent.nextSubfolder = at + 1;
        return parent.subfolders[at].second;
    }
    return std::nullopt;
}

// The folder beneath its parent, when it is the one the parent's listing
// named and no mount begins there; else nothing.
UniqueFd openBeneathParent(const DriveWalk& walk, const ParentFolder& parent, std::string_view name,
                           FolderIdentity& identity)
{
    UniqueFd fd = openFolderBeneath(parent.fd, name, walk.rules);
    if (!fd.valid() || !identifyFolder(fd.get(), identity)) return UniqueFd();
    if (identity.inode != parent.listedInode || identity.device != parent.identity.device ||
        beginsMount(identity, parent.identity))
        return UniqueFd();
    return fd;
}

// Only a mount can show a folder twice: the same device and inode as the
// top, as a folder above the top, or as one on the way down to it.
bool closesLoop(const DriveWalk& walk, const FolderIdentity& folder, std::string_view below)
{
    for (const FolderIdentity& above : walk.topAndAbove)
        if (folder.sameFile(above)) return true;
    UniqueFd current(fcntl(walk.topFd, F_DUPFD_CLOEXEC, 0));
    for (std::size_t slash = below.find('/'); slash != std::string_view::npos; slash = below.find('/')) {
        const std::string name(below.substr(0, slash));
        below.remove_prefix(slash + 1);
        current = UniqueFd(openat(current.get(), name.c_str(), pathFlags));
        FolderIdentity onTheWay;
        if (!current.valid() || !identifyFolder(current.get(), onTheWay)) return false;
        if (folder.sameFile(onTheWay)) return true;
    }
    return false;
}

// What a mount below holds decides whether it is entered: never a kernel
// file system or a loop, any other only when mounts are crossed.
std::optional<NotSearched> mountVerdict(const DriveWalk& walk, int fd, const FolderIdentity& identity,
                                        std::string_view below)
{
    if (onKernelFileSystem(fd)) return NotSearched::kernelFileSystem;
    if (closesLoop(walk, identity, below)) return NotSearched::loop;
    if (walk.rules.oneFileSystem) return NotSearched::otherMount;
    return std::nullopt;
}

} // namespace

void startWalk(char drive, int top, const BeneathRules& rules)
{
    DriveWalk& walk = walkOf(drive);
    walk.topFd = top;
    walk.rules = rules;
    walk.heldFolders.clear();
    walk.topAndAbove.clear();
    // Up through ".." to the root, where ".." is the folder itself.
    UniqueFd current(fcntl(top, F_DUPFD_CLOEXEC, 0));
    FolderIdentity identity;
    while (current.valid() && identifyFolder(current.get(), identity)) {
        if (!walk.topAndAbove.empty() && identity.sameFile(walk.topAndAbove.back())) break;
        walk.topAndAbove.push_back(identity);
        current = UniqueFd(openat(current.get(), "..", pathFlags));
    }
}

WalkFolder openWalkFolder(char drive, const std::string& below, std::string_view engineName)
{
    DriveWalk& walk = walkOf(drive);
    const std::size_t slash = below.rfind('/');
    HeldFolder* held = below.empty() ? nullptr : heldFolder(walk, slash == std::string::npos ? std::string_view() : std::string_view(below).substr(0, slash));
    if (!held) return openWalkFolderBelow(drive, below, nullptr);
    ParentFolder parent;
    parent.identity = held->identity;
    if (const std::optional<std::uint64_t> inode = listedInode(*held, engineName)) {
        parent.fd = held->fd.get();
        parent.listedInode = *inode;
    }
    return openWalkFolderBelow(drive, below, &parent);
}

WalkFolder openWalkFolderBelow(char drive, const std::string& below, const ParentFolder* parent)
{
    const DriveWalk& walk = walkOf(drive);
    WalkFolder folder;
    if (parent && parent->fd >= 0 && !below.empty()) {
        const std::size_t slash = below.rfind('/');
        const std::string_view name = slash == std::string::npos ? std::string_view(below) : std::string_view(below).substr(slash + 1);
        folder.fd = openBeneathParent(walk, *parent, name, folder.identity);
        if (folder.fd.valid()) return folder;
    }

    folder.fd = openFolderBeneath(walk.topFd, below, walk.rules);
    // Staying on one file system, a mount is refused before it is opened,
    // whatever it holds: it is not touched at all (a hung one stays out of
    // the way).
    if (!folder.fd.valid() && errno == EXDEV && walk.rules.oneFileSystem) return notSearched(NotSearched::otherMount);
    if (!folder.fd.valid()) return notOpened(errno);
    if (!identifyFolder(folder.fd.get(), folder.identity)) return notSearched(NotSearched::unreadable, errno);
    if (below.empty()) return folder;

    FolderIdentity parentIdentity;
    if (parent) {
        parentIdentity = parent->identity;
    } else if (!folder.identity.mountRootKnown) {
        // A kernel before 5.8 does not say where a mount begins: the folder
        // holding this one is compared instead (".." of a mount's root is
        // the folder holding the mount).
        const UniqueFd above(openat(folder.fd.get(), "..", pathFlags));
        if (!above.valid() || !identifyFolder(above.get(), parentIdentity)) return notSearched(NotSearched::unreadable, errno);
    }
    if (!beginsMount(folder.identity, parentIdentity)) return folder;
    if (const std::optional<NotSearched> verdict = mountVerdict(walk, folder.fd.get(), folder.identity, below))
        return notSearched(*verdict);
    return folder;
}

void holdWalkFolder(char drive, HeldFolder folder)
{
    DriveWalk& walk = walkOf(drive);
    walk.heldFolders.push_front(std::move(folder));
    if (walk.heldFolders.size() > heldFolderCount) walk.heldFolders.pop_back();
}

std::size_t descriptorsForDrives(std::size_t drives)
{
    constexpr std::size_t besidesTheDrives = 16;
    return besidesTheDrives + drives * (2 + heldFolderCount);
}
