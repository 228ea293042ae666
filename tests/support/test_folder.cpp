/*
 * Gives a test a uniquely named folder, fills it with empty files and subfolders on request, and
 * deletes the tree in the destructor. Paths are joined by plain concatenation, so folder paths
 * here keep their trailing backslash. Two free functions test whether a path exists and find the
 * running program's folder.
 */
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

namespace {

void removeTree(const std::string& folder)
{
    WIN32_FIND_DATAA entry;
    const HANDLE search = FindFirstFileA((folder + "*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = entry.cFileName;
            // Following these two entries would recurse into the same folder without end or climb
            // into its parent.
            if (name == "." || name == "..") continue;
            const std::string path = folder + name;
            // A read-only file or folder refuses deletion, so the attributes are reset first. The
            // directory test below uses the attributes the search had already read.
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTree(path + "\\");
            else
                DeleteFileA(path.c_str());
        } while (FindNextFileA(search, &entry));
        // An open search handle would keep the folder from being removed.
        FindClose(search);
    }
    SetFileAttributesA(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryA(folder.c_str());
}

} // namespace

TestFolder::TestFolder()
{
    // Shared by the instances in this process, so folders alive together get different numbers, as
    // in "cadclean-test-4120-1\" and "cadclean-test-4120-2\". A taken name moves on to the next
    // number; another error ends the loop.
    static unsigned serial = 0;
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // Process ids come round again, and a folder whose file a child still
    // held open outlives its run: a name that is taken is not ours.
    for (;;) {
        path_ = std::string(temp) + "cadclean-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(++serial) + "\\";
        if (CreateDirectoryA(path_.c_str(), nullptr)) return;
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    ADD_FAILURE() << "cannot create the test folder " << path_;
}

TestFolder::~TestFolder()
{
    removeTree(path_);
}

void TestFolder::addFile(const std::string& name, DWORD attributes) const
{
    const std::string path = path_ + name;
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    // A name already present fails here because of CREATE_NEW. The assertion leaves only this
    // method; the calling test runs on.
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << "cannot create " << path;
    CloseHandle(file);
    if (attributes != 0) {
        ASSERT_TRUE(SetFileAttributesA(path.c_str(), attributes)) << path;
    }
}

void TestFolder::addFolder(const std::string& name, DWORD attributes) const
{
    const std::string path = path_ + name;
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << "cannot create " << path;
    if (attributes != 0) {
        ASSERT_TRUE(SetFileAttributesA(path.c_str(), attributes | FILE_ATTRIBUTE_DIRECTORY))
            << path;
    }
}

bool pathExists(const std::string& path)
{
    // True for files and folders alike; a failure to read the attributes counts as absent.
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string programFolder()
{
    char module[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, module, MAX_PATH);
    std::string path(module, length);
    // Keeps the last backslash: "C:\build\tests.exe" becomes "C:\build\". With no backslash, npos
    // + 1 wraps to 0 and the result is empty.
    path.erase(path.find_last_of('\\') + 1);
    // Wine names a program outside every drive "unix\..." here, a form no
    // file call accepts; with its "\\?\" prefix back it opens.
    if (path.starts_with("unix\\")) path.insert(0, "\\\\?\\");
    return path;
}
