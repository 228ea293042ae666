#pragma once
// The system's directory search, entry by entry, with no filtering: the
// primitives under findFile (file_ops.h).

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

struct DirectoryEntry {
    std::string name;         // as stored, no directory part
    std::uint32_t attributes = 0;
};

// A folder searched for several names in a row, its text ending in a
// backslash ("d:\a\b\"). A search's pattern is built in a buffer kept for
// the folder, so that the folder's text is copied once and not once a name:
// a long path costs nothing per name searched. Its number is shared by no
// other folder the process searches, so that a platform that keeps the
// folder's listing knows the folder again without comparing texts.
class SearchFolder {
public:
    SearchFolder() = default;
    explicit SearchFolder(std::string_view text) { moveTo(text); }

    // Another folder from now on; the buffer is kept.
    void moveTo(std::string_view text)
    {
        pattern_.assign(text);
        textLength_ = text.size();
        number_ = nextNumber();
    }

    std::string_view text() const { return std::string_view(pattern_).substr(0, textLength_); }
    std::uint64_t number() const { return number_; }

    // The folder's text followed by `name`, valid until the next call.
    const std::string& patternFor(std::string_view name)
    {
        pattern_.resize(textLength_);
        pattern_.append(name);
        return pattern_;
    }

private:
    static std::uint64_t nextNumber()
    {
        static std::atomic<std::uint64_t> last = 0;
        return ++last;
    }

    std::string pattern_;
    std::size_t textLength_ = 0;
    std::uint64_t number_ = 0;  // 0: no folder yet
};

// Opaque handle of an open system search; nullptr is no search.
using SearchHandle = void*;

// Starts a search; on success fills `first` and returns its handle,
// otherwise returns nullptr.
SearchHandle openSystemSearch(const std::string& pattern, DirectoryEntry& first);

// The same for the pattern folder.text() + name, which the system is given
// as it would be by the call above.
SearchHandle openSystemSearch(SearchFolder& folder, std::string_view name, DirectoryEntry& first);

// Fills `entry` with the next entry; false at the end or on any failure.
bool nextSystemEntry(SearchHandle handle, DirectoryEntry& entry);

void closeSystemSearch(SearchHandle handle);

// True when the system deleted the file at `path`.
bool deleteSystemFile(const std::string& path);
