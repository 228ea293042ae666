// The system search and deletion over drives held in memory. Like the
// real search, an exact name matches with letter case ignored, "*.*"
// matches everything, and every directory but a drive root lists "." and
// ".." first; an exact name also matches an entry's short 8.3 alias.

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>

#include "platform/directory_search.h"
#include "tests/host/fake_state.h"

namespace fake {
namespace {

// Each drive root is an Entry with an empty name, keyed by its lower-case letter, so a path is
// walked the same way from the root down. searches holds what an open handle has still to return,
// while patterns, deletions and systemCalls are a record for the tests to read.
struct FileSystem {
    std::map<char, Entry> drives;
    std::vector<std::string> patterns;
    std::vector<std::string> deletions;
    std::map<int, std::vector<DirectoryEntry>> searches;  // remaining entries
    // The id itself becomes the handle, so counting starts at 1: an id of 0 would turn into the
    // null handle that stands for a failed search.
    int nextSearch = 1;
    int systemCalls = 0;
};

FileSystem& fileSystem()
{
    static FileSystem state;
    return state;
}

std::string upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// "c:\d\x" gives "c:", "d" and "x". A trailing backslash gives a last empty part, and an empty
// path gives one empty part, so callers may use back() without a check.
std::vector<std::string> splitPath(const std::string& path)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The test is <= so that the empty part after a final backslash is still taken: for "c:\"
    // start reaches 3, the size, and one more round adds "".
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('\\', start), path.size());
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The pointer leads into parent.children, so it holds only until that vector is changed.
Entry* childNamed(Entry& parent, const std::string& name)
{
    for (Entry& child : parent.children)
        if (upper(child.name) == upper(name)) return &child;
    return nullptr;
}

// The entry at `parts` (a drive such as "c:" first); nullptr when missing.
Entry* find(const std::vector<std::string>& parts)
{
    if (parts.empty() || parts[0].size() != 2 || parts[0][1] != ':') return nullptr;
    auto drive = fileSystem().drives.find(static_cast<char>(std::tolower(parts[0][0])));
    if (drive == fileSystem().drives.end()) return nullptr;
    Entry* entry = &drive->second;
    // Empty parts are skipped, which lets a caller blank the last part of a path to reach the
    // folder that holds it.
    for (std::size_t i = 1; i < parts.size() && entry; ++i)
        if (!parts[i].empty()) entry = childNamed(*entry, parts[i]);
    return entry;
}

// Makes every folder on the path but the last part, which is the new entry's own name. For
// "d:\proj\deep\x" it returns deep, made if need be.
Entry& makeParents(const std::vector<std::string>& parts)
{
    addDrive(parts.at(0).at(0));
    Entry* entry = &fileSystem().drives[static_cast<char>(std::tolower(parts[0][0]))];
    for (std::size_t i = 1; i + 1 < parts.size(); ++i) {
        Entry* child = childNamed(*entry, parts[i]);
        if (!child) {
            entry->children.push_back(Entry{parts[i], directory, true, {}, {}});
            // Taken after the push_back, since growing the vector may move its entries.
            child = &entry->children.back();
        }
        entry = child;
    }
    return *entry;
}

} // namespace

void addDrive(char letter)
{
    // try_emplace leaves a drive that is already there as it is, so makeParents can call this for
    // every path added.
    fileSystem().drives.try_emplace(static_cast<char>(std::tolower(letter)), Entry{"", directory, false, {}, {}});
}

void addDirectory(const std::string& path, std::uint32_t attributes)
{
    const auto parts = splitPath(path);
    // There is no check for an entry of the same name. A folder with special attributes must be
    // added before its files; otherwise makeParents has already made a plain one, and find stops
    // at that first one.
    makeParents(parts).children.push_back(Entry{parts.back(), attributes | directory, true, {}, {}});
}

void addFile(const std::string& path, std::uint32_t attributes, bool deletable)
{
    const auto parts = splitPath(path);
    makeParents(parts).children.push_back(Entry{parts.back(), attributes, deletable, {}, {}});
}

void setShortName(const std::string& path, const std::string& shortName)
{
    Entry* entry = find(splitPath(path));
    // A wrong path here is a mistake in the test, so it is reported rather than passed over.
    if (!entry) throw std::logic_error("no entry at " + path);
    entry->shortName = shortName;
}

bool exists(const std::string& path)
{
    return find(splitPath(path)) != nullptr;
}

const std::vector<std::string>& openedPatterns() { return fileSystem().patterns; }
int openSearches() { return static_cast<int>(fileSystem().searches.size()); }
int systemSearchCalls() { return fileSystem().systemCalls; }
const std::vector<std::string>& deletionAttempts() { return fileSystem().deletions; }

void resetFileSystem()
{
    fileSystem() = {};
}

} // namespace fake

using fake::fileSystem;

SearchHandle openSystemSearch(const std::string& pattern, DirectoryEntry& first)
{
    ++fileSystem().systemCalls;
    // Recorded before any lookup, so patterns for missing drives and names without a match show in
    // openedPatterns too.
    fileSystem().patterns.push_back(pattern);
    auto parts = fake::splitPath(pattern);
    const std::string mask = parts.back();
    parts.back().clear();
    // With the mask blanked, "c:\*.*" has two parts and is a root, while "c:\d\*.*" has three and
    // lists the dot entries.
    const bool isRoot = parts.size() == 2;
    fake::Entry* folder = fake::find(parts);
    if (!folder || !(folder->attributes & fake::directory)) return nullptr;

    std::vector<DirectoryEntry> entries;
    const bool everything = mask == "*.*";
    if (everything && !isRoot) {
        entries.push_back({".", fake::directory});
        entries.push_back({"..", fake::directory});
    }
    for (const fake::Entry& child : folder->children)
        if (everything || fake::upper(child.name) == fake::upper(mask) ||
            (!child.shortName.empty() && fake::upper(child.shortName) == fake::upper(mask)))
            entries.push_back({child.name, child.attributes});
    // No match and no folder look alike to the caller: a null handle, with first left untouched
    // and nothing to close.
    if (entries.empty()) return nullptr;

    // The matches are copied when the search opens, so a file deleted halfway through does not
    // shift the entries still to come.
    first = entries.front();
    entries.erase(entries.begin());
    const int id = fileSystem().nextSearch++;
    fileSystem().searches[id] = std::move(entries);
    return reinterpret_cast<SearchHandle>(static_cast<std::intptr_t>(id));
}

SearchHandle openSystemSearch(SearchFolder& folder, std::string_view name, DirectoryEntry& first)
{
    // Goes through the other overload, so the call is counted and its pattern recorded once, in
    // one place.
    return openSystemSearch(folder.patternFor(name), first);
}

bool nextSystemEntry(SearchHandle handle, DirectoryEntry& entry)
{
    ++fileSystem().systemCalls;
    // at() throws for a handle that is not open, so a search used after its close is noticed.
    auto& remaining = fileSystem().searches.at(static_cast<int>(reinterpret_cast<std::intptr_t>(handle)));
    // A search that has run out stays open until closeSystemSearch is called, and openSearches
    // goes on counting it.
    if (remaining.empty()) return false;
    entry = remaining.front();
    remaining.erase(remaining.begin());
    return true;
}

void closeSystemSearch(SearchHandle handle)
{
    ++fileSystem().systemCalls;
    const auto erased = fileSystem().searches.erase(static_cast<int>(reinterpret_cast<std::intptr_t>(handle)));
    if (erased != 1) throw std::logic_error("closing a search that is not open");
}

bool deleteSystemFile(const std::string& path)
{
    // Recorded before the checks below, so refused deletions appear in deletionAttempts as well.
    fileSystem().deletions.push_back(path);
    auto parts = fake::splitPath(path);
    const std::string name = parts.back();
    parts.back().clear();
    fake::Entry* folder = fake::find(parts);
    if (path.empty() || !folder) return false;
    auto& children = folder->children;
    auto file = std::find_if(children.begin(), children.end(),
                             [&](const fake::Entry& e) { return fake::upper(e.name) == fake::upper(name); });
    // A refused file stays in its folder, so a later attempt finds it again and is refused again.
    if (file == children.end() || (file->attributes & fake::directory) || !file->deletable ||
        (file->attributes & fake::readOnly))
        return false;
    children.erase(file);
    return true;
}
