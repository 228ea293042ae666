// A small FUSE file system of the tests' own that poses as a Windows disk:
// a root folder holding acad.lsp and plan.dwg, files that can be deleted,
// and, with --ntfs, the NTFS attribute ntfs-3g gives every file. With
// --stall-on=NAME its lookup of NAME waits (after making the file
// --stalled=PATH) until the file --release=PATH appears: the moment a test
// swaps its mount point or stalls a run.
//
//   fuse_stand_in MOUNTPOINT [--ntfs] [--stall-on=NAME --stalled=PATH --release=PATH] [FUSE options]

#define FUSE_USE_VERSION 31
#include <fuse3/fuse.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace {

struct Settings {
    int ntfs = 0;
    char* stallOn = nullptr;
    char* stalled = nullptr;
    char* release = nullptr;
};

Settings settings;
std::mutex filesLock;
std::set<std::string> files {"acad.lsp", "plan.dwg"};
constexpr char content[] = "(princ)\n";

const fuse_opt options[] = {
    {"--ntfs", offsetof(Settings, ntfs), 1},
    {"--stall-on=%s", offsetof(Settings, stallOn), 0},
    {"--stalled=%s", offsetof(Settings, stalled), 0},
    {"--release=%s", offsetof(Settings, release), 0},
    FUSE_OPT_END,
};

void stallIfAsked(const char* path)
{
    if (settings.stallOn == nullptr || settings.release == nullptr || std::strcmp(path + 1, settings.stallOn) != 0)
        return;
    if (settings.stalled != nullptr) close(open(settings.stalled, O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    while (access(settings.release, F_OK) != 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

int getAttributes(const char* path, struct stat* status, fuse_file_info*)
{
    *status = {};
    if (std::strcmp(path, "/") == 0) {
        status->st_mode = S_IFDIR | 0755;
        status->st_nlink = 2;
        return 0;
    }
    stallIfAsked(path);
    const std::scoped_lock lock(filesLock);
    if (files.count(path + 1) == 0) return -ENOENT;
    status->st_mode = S_IFREG | 0644;
    status->st_nlink = 1;
    status->st_size = sizeof content - 1;
    return 0;
}

int readFolder(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags)
{
    if (std::strcmp(path, "/") != 0) return -ENOTDIR;
    fill(buffer, ".", nullptr, 0, fuse_fill_dir_flags {});
    fill(buffer, "..", nullptr, 0, fuse_fill_dir_flags {});
    const std::scoped_lock lock(filesLock);
    for (const std::string& name : files) fill(buffer, name.c_str(), nullptr, 0, fuse_fill_dir_flags {});
    return 0;
}

int readFile(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info*)
{
    {
        const std::scoped_lock lock(filesLock);
        if (files.count(path + 1) == 0) return -ENOENT;
    }
    const auto length = static_cast<off_t>(sizeof content - 1);
    if (offset >= length) return 0;
    const auto count = std::min<size_t>(size, static_cast<size_t>(length - offset));
    std::memcpy(buffer, content + offset, count);
    return static_cast<int>(count);
}

int removeFile(const char* path)
{
    const std::scoped_lock lock(filesLock);
    return files.erase(path + 1) == 1 ? 0 : -ENOENT;
}

int getExtendedAttribute(const char*, const char* name, char* value, size_t size)
{
    if (settings.ntfs == 0 || std::strcmp(name, "system.ntfs_attrib_be") != 0) return -ENODATA;
    constexpr char archive[4] = {0, 0, 0, 0x20};
    if (size == 0) return sizeof archive;
    if (size < sizeof archive) return -ERANGE;
    std::memcpy(value, archive, sizeof archive);
    return sizeof archive;
}

} // namespace

int main(int argc, char** argv)
{
    fuse_args arguments = FUSE_ARGS_INIT(argc, argv);
    if (fuse_opt_parse(&arguments, &settings, options, nullptr) != 0) return 2;
    fuse_operations operations {};
    operations.getattr = getAttributes;
    operations.readdir = readFolder;
    operations.read = readFile;
    operations.unlink = removeFile;
    operations.getxattr = getExtendedAttribute;
    const int code = fuse_main(arguments.argc, arguments.argv, &operations, nullptr);
    fuse_opt_free_args(&arguments);
    return code;
}
