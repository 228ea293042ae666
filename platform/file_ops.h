#pragma once
// File search and deletion as the scan sees them: one name per call, the
// open search kept in the caller's FindState.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/directory_search.h"

// Omitted: every entry that is not a directory. A value: reduced to its
// read-only, hidden, system, directory and archive bits (mask 0x37).
using AttributeFilter = std::optional<std::uint32_t>;
inline constexpr AttributeFilter nonDirectories = std::nullopt;
inline constexpr AttributeFilter directoriesOnly = 0x10;

// The one open search of a scan run. Owns its handle: a search still open
// when the state goes away is closed.
struct FindState {
    SearchHandle searchHandle = nullptr;

    FindState() = default;
    FindState(const FindState&) = delete;
    FindState& operator=(const FindState&) = delete;
    ~FindState();
};

// A non-empty pattern starts a new search (closing the open one); the empty
// pattern continues the open search. Returns the next name that passes the
// filter, or the empty text, in which case no search is left open.
std::string findFile(const std::string& pattern, AttributeFilter filter, FindState& state);

// findFile(folder.text() + name, ...), without joining the texts where the
// platform need not.
std::string findFile(SearchFolder& folder, std::string_view name, AttributeFilter filter, FindState& state);

void closeSearch(FindState& state);

// True when the file is gone; nothing is changed about it beforehand.
bool deleteFile(const std::string& path);
