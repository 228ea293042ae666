/*
 * Makes a uniquely named folder under the system's temporary directory, fills it on request and
 * removes the whole tree in the destructor. Paths given to the add and exists methods must be
 * relative, as joining an absolute one would replace the folder's own path.
 */
#include "tests/linux/temp_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

TempFolder::TempFolder()
{
    // mkdtemp writes the chosen name over the X's in place, so the string must be writable and
    // holds the real path afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "cadclean-test.XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    path_ = pattern;
}

namespace {

// Removes everything in the open folder, a folder at a time relative to
// its parent: a test's tree may be deeper than any path the kernel takes,
// and hold folders the test made unreadable.
void emptyFolder(int folder)
{
    // closedir also closes the descriptor it was given; the copy keeps `folder` open for the calls
    // below.
    DIR* listing = fdopendir(dup(folder));
    if (!listing) return;
    // All names are read before anything is removed, since deleting during a listing may upset it.
    std::vector<std::string> names;
    while (const dirent* entry = readdir(listing))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    closedir(listing);
    for (const std::string& name : names) {
        // Files and links go here. A folder makes this fail and is handled below.
        if (unlinkat(folder, name.c_str(), 0) == 0) continue;
        fchmodat(folder, name.c_str(), 0700, 0);
        // O_NOFOLLOW keeps the removal from going through a link into a folder outside the tree.
        const int inner = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        if (inner < 0) continue;
        emptyFolder(inner);
        close(inner);
        unlinkat(folder, name.c_str(), AT_REMOVEDIR);
    }
}

} // namespace

TempFolder::~TempFolder()
{
    // A test may have taken the rights from the top folder too, and without them it can't be
    // listed or emptied.
    chmod(path_.c_str(), 0700);
    const int folder = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (folder >= 0) {
        emptyFolder(folder);
        close(folder);
    }
    rmdir(path_.c_str());
}

void TempFolder::addFile(const std::string& below, const std::string& text) const
{
    const std::filesystem::path file = path_ / below;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

void TempFolder::addFolder(const std::string& below) const
{
    std::filesystem::create_directories(path_ / below);
}

bool TempFolder::exists(const std::string& below) const
{
    // lstat looks at the entry itself, so a link whose target is gone still exists.
    struct stat status {};
    return lstat((path_ / below).c_str(), &status) == 0;
}
