/*
 * Turns the system's raw directory search into one filtered name per call. Starting a search
 * replaces the one held in the caller's FindState; continuing resumes from that handle. Running
 * out of entries closes it, so a further continuation returns empty text.
 */
#include "platform/file_ops.h"

namespace {

constexpr std::uint32_t directoryBit = 0x10;
constexpr std::uint32_t filterMaskBits = 0x37;

bool passesFilter(std::uint32_t attributes, AttributeFilter filter)
{
    if (!filter) return (attributes & directoryBit) == 0;
    const std::uint32_t mask = *filter & filterMaskBits;
    // A filter of 0x80 masks to 0 and admits only entries without any attribute bits; 0x12 admits
    // hidden entries and directories alike.
    if (mask == 0) return attributes == 0;
    return (attributes & mask) != 0;
}

std::string endOfSearch(FindState& state)
{
    closeSearch(state);
    return {};
}

// `entry` if it passes the filter, else the next entry of the search that does.
std::string firstPassing(DirectoryEntry& entry, AttributeFilter filter, FindState& state)
{
    while (!passesFilter(entry.attributes, filter))
        if (!nextSystemEntry(state.searchHandle, entry)) return endOfSearch(state);
    return std::move(entry.name);
}

// The first entry of a search just started (or none), filtered.
template <typename Open>
std::string startSearch(Open open, AttributeFilter filter, FindState& state)
{
    DirectoryEntry entry;
    // Closed before the handle is overwritten, which would leak it; the old search ends even if
    // the new one fails to open.
    closeSearch(state);
    state.searchHandle = open(entry);
    if (state.searchHandle == nullptr) return {};
    return firstPassing(entry, filter, state);
}

} // namespace

FindState::~FindState()
{
    closeSearch(*this);
}

std::string findFile(const std::string& pattern, AttributeFilter filter, FindState& state)
{
    if (!pattern.empty())
        return startSearch([&](DirectoryEntry& first) { return openSystemSearch(pattern, first); }, filter, state);
    if (state.searchHandle == nullptr) return {};
    DirectoryEntry entry;
    if (!nextSystemEntry(state.searchHandle, entry)) return endOfSearch(state);
    return firstPassing(entry, filter, state);
}

// An empty `name` still starts a new search here, never continues one.
std::string findFile(SearchFolder& folder, std::string_view name, AttributeFilter filter, FindState& state)
{
    return startSearch([&](DirectoryEntry& first) { return openSystemSearch(folder, name, first); }, filter, state);
}

void closeSearch(FindState& state)
{
    if (state.searchHandle == nullptr) return;
    closeSystemSearch(state.searchHandle);
    // Cleared so that the destructor does not close an exhausted search again.
    state.searchHandle = nullptr;
}

bool deleteFile(const std::string& path)
{
    return deleteSystemFile(path);
}
