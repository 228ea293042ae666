#pragma once
// One folder read in one pass: every entry's name and whether it is a
// folder, kept while the engine asks its questions of that folder.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/mount_checks.h"
#include "platform/linux/unique_fd.h"

struct ListedEntry {
    std::uint32_t nameOffset = 0;
    std::uint32_t nameLength = 0;
    std::uint64_t inode = 0;  // as the listing gives it
    bool isFolder = false;
    bool gone = false;  // deleted since the folder was read
};

// Which names a listing may hold, by length and first and last letter, so
// that the engine's question for a name the folder does not hold is
// answered without looking through the listing. Letter case is ignored for
// ASCII letters alone and every character is one byte (code_page.cpp): a
// name equal to another but for case has the same key.
class NameKeys {
public:
    void add(std::string_view name)
    {
        const unsigned bit = bitOf(name);
        bits[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
    bool mayHold(std::string_view name) const
    {
        const unsigned bit = bitOf(name);
        return (bits[bit / 64] >> (bit % 64) & 1) != 0;
    }
    void clear() { bits = {}; }

private:
    static unsigned upper(char letter)
    {
        const auto byte = static_cast<unsigned char>(letter);
        return byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte;
    }
    static unsigned bitOf(std::string_view name)
    {
        if (name.empty()) return 0;
        return (static_cast<unsigned>(name.size()) * 131 + upper(name.front()) * 31 + upper(name.back())) % 256;
    }
    std::array<std::uint64_t, 4> bits{};
};

struct FolderListing {
    std::string folderText;  // the engine's text of the folder, "d:\a\b\"
    std::string below;       // its path below the drive's folder, "a/b"
    UniqueFd fd;             // invalid: the folder was not searched
    FolderIdentity identity;
    std::string names;       // every entry's name as the engine sees it, back to back
    std::vector<ListedEntry> entries;
    NameKeys keys;           // of every entry's name in `names`

    std::string_view nameOf(const ListedEntry& entry) const
    {
        return std::string_view(names).substr(entry.nameOffset, entry.nameLength);
    }
};

// Empties the listing for another folder, keeping its buffers.
void clearListing(FolderListing& listing);

// Reads every entry of the open folder but "." and "..". A link is an entry
// like a file: never a folder, never followed. Returns 0, or the error that
// broke the reading off (the entries read before it are kept).
int readFolderEntries(FolderListing& listing);
