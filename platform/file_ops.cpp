#include "platform/file_ops.h"

namespace {

constexpr std::uint32_t directoryBit = 0x10;
constexpr std::uint32_t filterMaskBits = 0x37;

bool passesFilter(std::uint32_t attributes, AttributeFilter filter)
{
    if (!filter) return (attributes & directoryBit) == 0;
    const std::uint32_t mask = *filter & filterMaskBits;
    if (mask == 0) return attributes == 0;
    return (attributes & mask) != 0;
}

std::string endOfSearch(FindState& state)
{
    closeSearch(state);
    return {};
}

} // namespace

FindState::~FindState()
{
    closeSearch(*this);
}

std::string findFile(const std::string& pattern, AttributeFilter filter, FindState& state)
{
    DirectoryEntry entry;
    if (!pattern.empty()) {
        closeSearch(state);
        state.searchHandle = openSystemSearch(pattern, entry);
        if (state.searchHandle == nullptr) return {};
    } else {
        if (state.searchHandle == nullptr) return {};
        if (!nextSystemEntry(state.searchHandle, entry)) return endOfSearch(state);
    }
    while (!passesFilter(entry.attributes, filter))
        if (!nextSystemEntry(state.searchHandle, entry)) return endOfSearch(state);
    return std::move(entry.name);
}

void closeSearch(FindState& state)
{
    if (state.searchHandle == nullptr) return;
    closeSystemSearch(state.searchHandle);
    state.searchHandle = nullptr;
}

bool deleteFile(const std::string& path)
{
    return deleteSystemFile(path);
}
