#pragma once
// The system's directory search, entry by entry, with no filtering: the
// primitives under findFile (file_ops.h).

#include <cstdint>
#include <string>

struct DirectoryEntry {
    std::string name;         // as stored, no directory part
    std::uint32_t attributes = 0;
};

// Opaque handle of an open system search; nullptr is no search.
using SearchHandle = void*;

// Starts a search; on success fills `first` and returns its handle,
// otherwise returns nullptr.
SearchHandle openSystemSearch(const std::string& pattern, DirectoryEntry& first);

// Fills `entry` with the next entry; false at the end or on any failure.
bool nextSystemEntry(SearchHandle handle, DirectoryEntry& entry);

void closeSystemSearch(SearchHandle handle);

// True when the system deleted the file at `path`.
bool deleteSystemFile(const std::string& path);
