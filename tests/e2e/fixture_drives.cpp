/*
 * Prepares and inspects the drives the tests scan, through the ANSI Win32 file calls. Emptying,
 * counting and searching share one folder listing that skips the dot entries; deletion recurses,
 * because a folder must be empty before it can go, while counting and searching work through a
 * queue. Emptying wipes what was written earlier, so it has to come before writeFile and
 * makeDirectories. Those three report a failure as an assertion result that names the path.
 */
#include "tests/e2e/fixture_drives.h"

#include <windows.h>

#include <algorithm>
#include <deque>
#include <functional>

namespace {

// Must lie in the root of a drive before anything there may be deleted. Deletion spares it, so the
// next test can empty the drive again.
constexpr char driveMark[] = "cadclean-e2e.drive";

struct SearchHandle {
    HANDLE handle;
    explicit SearchHandle(HANDLE opened) : handle(opened) {}
    // A copy would close the same search twice.
    SearchHandle(const SearchHandle&) = delete;
    SearchHandle& operator=(const SearchHandle&) = delete;
    ~SearchHandle()
    {
        if (handle != INVALID_HANDLE_VALUE) FindClose(handle);
    }
};

// Following these entries would lead back into the same folder or its parent, so a walk would not
// end.
bool isDotEntry(const char* name)
{
    return std::string_view(name) == "." || std::string_view(name) == "..";
}

// Calls the visitor for every entry of the folder (folder ends in "\").
void forEachEntry(const std::string& folder,
                  const std::function<void(const WIN32_FIND_DATAA&)>& visit)
{
    WIN32_FIND_DATAA entry{};
    const SearchHandle search(FindFirstFileA((folder + "*.*").c_str(), &entry));
    // A folder that cannot be listed counts as empty, with no error to the caller.
    if (search.handle == INVALID_HANDLE_VALUE) return;
    do {
        if (!isDotEntry(entry.cFileName)) visit(entry);
    } while (FindNextFileA(search.handle, &entry));
}

// Breadth-first over every folder under the roots.
void forEachFile(const std::vector<std::string>& roots,
                 const std::function<void(const std::string& folder, const WIN32_FIND_DATAA&)>& visit)
{
    std::deque<std::string> folders(roots.begin(), roots.end());
    while (!folders.empty()) {
        // Copied because pop_front destroys the element while the visitor still needs the name.
        const std::string folder = folders.front();
        folders.pop_front();
        forEachEntry(folder, [&](const WIN32_FIND_DATAA& entry) {
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                folders.push_back(folder + entry.cFileName + "\\");
            else
                visit(folder, entry);
        });
    }
}

bool deleteTree(const std::string& folder, bool keepMark)
{
    bool deletedAll = true;
    forEachEntry(folder, [&](const WIN32_FIND_DATAA& entry) {
        const std::string path = folder + entry.cFileName;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // deletedAll stands last so that an earlier failure cannot short-circuit the work.
            // RemoveDirectoryA needs an empty folder, hence the recursion first; the mark is
            // spared at the top level only.
            deletedAll = deleteTree(path + "\\", false) && RemoveDirectoryA(path.c_str()) && deletedAll;
            return;
        }
        if (keepMark && std::string_view(entry.cFileName) == driveMark) return;
        // DeleteFileA refuses read-only files, which the fixtures include.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        deletedAll = DeleteFileA(path.c_str()) && deletedAll;
    });
    return deletedAll;
}

std::string upperCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return text;
}

} // namespace

testing::AssertionResult emptyFixtureDrive(const std::string& root)
{
    if (!fileExists(root + driveMark))
        return testing::AssertionFailure() << root << " is not a fixture drive: no " << driveMark;
    if (!deleteTree(root, true)) return testing::AssertionFailure() << "could not empty " << root;
    return testing::AssertionSuccess();
}

testing::AssertionResult makeDirectories(const std::string& path)
{
    // Every backslash after the drive's own ends a folder to make.
    for (std::size_t end = path.find('\\', 3); end != std::string::npos; end = path.find('\\', end + 1)) {
        const std::string folder = path.substr(0, end);
        if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return testing::AssertionFailure() << "could not create " << folder;
    }
    // Makes the last folder of a path like d:\Empty. The path must not be empty, as back() needs a
    // character.
    if (path.back() != '\\' && !CreateDirectoryA(path.c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS)
        return testing::AssertionFailure() << "could not create " << path;
    return testing::AssertionSuccess();
}

testing::AssertionResult writeFile(const std::string& path, const std::string& content, bool readOnly)
{
    if (auto made = makeDirectories(path.substr(0, path.rfind('\\') + 1)); !made) return made;
    // CREATE_ALWAYS fails on an existing read-only file. The result is ignored because the file
    // may not exist yet.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return testing::AssertionFailure() << "could not create " << path;
    DWORD written = 0;
    const bool wrote = WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
                       written == content.size();
    CloseHandle(file);
    if (!wrote) return testing::AssertionFailure() << "could not write " << path;
    if (readOnly && !SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY))
        return testing::AssertionFailure() << "could not make " << path << " read-only";
    return testing::AssertionSuccess();
}

std::optional<std::string> readFile(const std::string& path)
{
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    // Nothing means the file could not be opened; an empty file gives an empty string.
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string content;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) content.append(buffer, got);
    CloseHandle(file);
    return content;
}

bool fileExists(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool directoryExists(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would
    // pass for a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int countFiles(const std::vector<std::string>& roots)
{
    int count = 0;
    forEachFile(roots, [&](const std::string&, const WIN32_FIND_DATAA&) { ++count; });
    return count;
}

std::vector<std::string> findFilesNamed(const std::vector<std::string>& roots,
                                        const std::vector<std::string>& names)
{
    // Whole names are compared in upper case: acad.lsp finds ACAD.LSP but not acad.lsp.bak.
    std::vector<std::string> wanted;
    for (const std::string& name : names) wanted.push_back(upperCase(name));
    std::vector<std::string> found;
    forEachFile(roots, [&](const std::string& folder, const WIN32_FIND_DATAA& entry) {
        if (std::ranges::find(wanted, upperCase(entry.cFileName)) != wanted.end())
            found.push_back(folder + entry.cFileName);
    });
    return found;
}
