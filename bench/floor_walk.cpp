// The one-thread floor of a walk that finds files by name: per folder one
// open, getdents64 to the end, a case-blind compare of each name with the
// names sought, and nothing else. The Linux clean's benchmark times it
// beside the program, so that the program's time can be read against what
// the kernel's listings alone cost.
//
//   floor_walk [--from-top] FOLDER NAME...
//
// Prints the path of every entry below FOLDER that is not a folder and
// whose name is one of the NAMEs, ASCII letter case ignored, one to a
// line. Links are never followed; mounts below FOLDER are crossed.
// By default the walk is depth first and opens each folder by its one name
// from its parent's descriptor, the least a walk can do. --from-top walks
// breadth first, as the clean does, and opens each folder by its whole
// path beneath FOLDER's descriptor with openat2 (RESOLVE_BENEATH, no
// links): what that way of opening costs over the floor.
//
// Exit codes: 0 every folder read, 1 a folder could not be opened or read
// (said on standard error; the walk goes on), 2 wrong use.

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/unique_fd.h"

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::vector<std::string> soughtNames;  // lower case
bool troubled = false;
alignas(dirent64) std::array<char, 64 * 1024> buffer;

char lowerAscii(char byte)
{
    return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + ('a' - 'A')) : byte;
}

bool isSought(std::string_view name)
{
    for (const std::string& sought : soughtNames) {
        if (sought.size() != name.size()) continue;
        std::size_t at = 0;
        while (at < name.size() && lowerAscii(name[at]) == sought[at]) ++at;
        if (at == name.size()) return true;
    }
    return false;
}

void complain(const std::string& path, int error)
{
    std::fprintf(stderr, "floor_walk: %s: %s\n", path.c_str(), std::strerror(error));
    troubled = true;
}

// Reads the open folder `path` to the end: prints the names sought and
// appends every subfolder's name, each ended by a zero byte, to `subfolders`.
void readFolder(int folder, const std::string& path, std::string& subfolders)
{
    for (;;) {
        const ssize_t filled = getdents64(folder, buffer.data(), buffer.size());
        if (filled == 0) return;
        if (filled < 0) return complain(path, errno);
        for (ssize_t at = 0; at < filled;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + at);
            at += entry->d_reclen;
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            bool isFolder = entry->d_type == DT_DIR;
            if (entry->d_type == DT_UNKNOWN) {
                struct stat status {};
                isFolder = fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
            }
            if (isFolder) {
                subfolders.append(name);
                subfolders.push_back('\0');
            } else if (isSought(name)) {
                std::printf("%s/%s\n", path.c_str(), entry->d_name);
            }
        }
    }
}

// Depth first. `pending` holds the names of the subfolders still to visit
// at every depth, back to back: no allocation once it has grown.
void walkBelow(int folder, std::string& path, std::string& pending)
{
    const std::size_t first = pending.size();
    readFolder(folder, path, pending);
    for (std::size_t at = first; at < pending.size();) {
        const std::size_t length = std::strlen(pending.c_str() + at);
        const std::size_t pathLength = path.size();
        path.push_back('/');
        path.append(pending, at, length);
        UniqueFd subfolder(openat(folder, pending.c_str() + at, folderFlags));
        if (subfolder.valid()) walkBelow(subfolder.get(), path, pending);
        else if (errno != ELOOP && errno != ENOTDIR && errno != ENOENT) complain(path, errno);
        path.resize(pathLength);
        at += length + 1;
    }
    pending.resize(first);
}

int openBeneath(int top, const std::string& below)
{
    open_how how{};
    how.flags = folderFlags;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    return static_cast<int>(syscall(SYS_openat2, top, below.c_str(), &how, sizeof how));
}

// Breadth first, every folder opened by its path below the top one.
void walkFromTop(int top, const std::string& topPath)
{
    std::deque<std::string> queue{""};
    std::string subfolders;
    while (!queue.empty()) {
        const std::string& below = queue.front();
        const std::string path = below.empty() ? topPath : topPath + "/" + below;
        UniqueFd folder(below.empty() ? fcntl(top, F_DUPFD_CLOEXEC, 0) : openBeneath(top, below));
        if (folder.valid()) {
            subfolders.clear();
            readFolder(folder.get(), path, subfolders);
            for (std::size_t at = 0; at < subfolders.size(); at += std::strlen(subfolders.c_str() + at) + 1)
                queue.push_back(below.empty() ? std::string(subfolders.c_str() + at)
                                              : below + "/" + (subfolders.c_str() + at));
        } else if (errno != ELOOP && errno != ENOTDIR && errno != ENOENT) {
            complain(path, errno);
        }
        queue.pop_front();
    }
}

} // namespace

int main(int argc, char** argv)
{
    int next = 1;
    const bool fromTop = next < argc && std::string_view(argv[next]) == "--from-top";
    if (fromTop) ++next;
    if (argc - next < 2) {
        std::fputs("usage: floor_walk [--from-top] FOLDER NAME...\n", stderr);
        return 2;
    }
    std::string path = argv[next++];
    while (path.size() > 1 && path.ends_with('/')) path.pop_back();
    for (; next < argc; ++next) {
        std::string name = argv[next];
        for (char& byte : name) byte = lowerAscii(byte);
        soughtNames.push_back(std::move(name));
    }

    UniqueFd top(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!top.valid()) {
        complain(path, errno);
        return 1;
    }
    if (fromTop) {
        walkFromTop(top.get(), path);
    } else {
        std::string pending;
        walkBelow(top.get(), path, pending);
    }
    return troubled ? 1 : 0;
}
