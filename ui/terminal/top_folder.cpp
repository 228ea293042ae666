#include "ui/terminal/top_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/linux/mount_checks.h"
#include "platform/linux/refusal_facts.h"

namespace {

// The folder as the kernel knows it: the person may have named it through
// links, and it is this folder, not the name, that is used from now on.
std::string resolvedPath(int fd)
{
    std::array<char, 4096> path {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = readlink(link.c_str(), path.data(), path.size() - 1);
    return length > 0 ? std::string(path.data(), static_cast<std::size_t>(length)) : std::string();
}

bool sameFolder(const struct stat& folder, const char* path)
{
    struct stat other {};
    return stat(path, &other) == 0 && other.st_dev == folder.st_dev && other.st_ino == folder.st_ino;
}

bool isUnder(const std::string& path, const std::string& system)
{
    return path == system || path.starts_with(system + "/");
}

std::string whyNotOpened(const std::string& given, int error)
{
    std::string why = given + ": " + std::strerror(error);
    // The kernel lets no one but the mounting user into a FUSE mount (a
    // disk mounted by a desktop's file manager, say), not even root; any
    // other refusal to root is not the mount's.
    if (error == EACCES && geteuid() == 0 && pathOnFuseMount(given))
        why += " (even to root: a disk a user mounted through FUSE is closed to everyone else; run "
               "this as that user, or unmount it and mount it again as root)";
    return why;
}

} // namespace

TopFolder openTopFolder(const std::string& given)
{
    TopFolder top;
    struct stat status {};
    if (stat(given.c_str(), &status) != 0) {
        top.error = whyNotOpened(given, errno);
        return top;
    }
    if (!S_ISDIR(status.st_mode)) {
        top.error = given + " is not a folder";
        return top;
    }
    top.fd = UniqueFd(open(given.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!top.fd.valid() || fstat(top.fd.get(), &status) != 0) {
        top.error = whyNotOpened(given, errno);
        top.fd.reset();
        return top;
    }
    top.path = resolvedPath(top.fd.get());
    if (top.path.empty()) top.path = given;
    const bool refused = sameFolder(status, "/") || onKernelFileSystem(top.fd.get()) ||
                         isUnder(top.path, "/proc") || isUnder(top.path, "/sys") || isUnder(top.path, "/dev");
    if (refused) {
        top.error = top.path + " is the root or a system folder: refused";
        top.fd.reset();
    }
    return top;
}
