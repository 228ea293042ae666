#include "platform/folder_drives/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "platform/folder_drives/drive_path.h"

namespace {

bool isDotEntry(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Some file systems leave the kind of an entry unknown in the listing.
bool isFolderEntry(int folder, const char* name, unsigned char kind)
{
    if (kind != DT_UNKNOWN) return kind == DT_DIR;
    struct stat status {};
    return fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
}

void addEntry(FolderListing& listing, const char* name, std::uint64_t inode, bool isFolder)
{
    const std::size_t length = std::strlen(name);
    ListedEntry entry;
    entry.nameOffset = static_cast<std::uint32_t>(listing.names.size());
    entry.nameLength = static_cast<std::uint32_t>(length);
    entry.inode = inode;
    entry.isFolder = isFolder;
    // Most names hold no backslash: only those are copied twice. A listed
    // name never holds a slash.
    if (std::memchr(name, '\\', length))
        listing.names += swapSeparators(std::string_view(name, length));
    else
        listing.names.append(name, length);
    listing.keys.add(listing.nameOf(entry));
    listing.entries.push_back(entry);
}

} // namespace

void clearListing(FolderListing& listing)
{
    listing.folderText.clear();
    listing.below.clear();
    listing.fd.reset();
    listing.identity = {};
    listing.names.clear();
    listing.entries.clear();
    listing.keys.clear();
}

int readFolderEntries(FolderListing& listing)
{
    // Large enough that a folder of a few hundred entries is one system call,
    // which matters most on a file system in user space. One for each
    // thread that reads listings.
    alignas(dirent64) thread_local std::array<char, 64 * 1024> buffer;
    for (;;) {
        const ssize_t filled = getdents64(listing.fd.get(), buffer.data(), buffer.size());
        if (filled == 0) return 0;
        // EINTR too: only a request to stop interrupts a listing.
        if (filled < 0) return errno;
        for (ssize_t at = 0; at < filled;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + at);
            at += entry->d_reclen;
            if (isDotEntry(entry->d_name)) continue;
            addEntry(listing, entry->d_name, entry->d_ino, isFolderEntry(listing.fd.get(), entry->d_name, entry->d_type));
        }
    }
}
