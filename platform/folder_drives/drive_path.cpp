#include "platform/folder_drives/drive_path.h"

#include <algorithm>

std::string swapSeparators(std::string_view name)
{
    std::string swapped(name);
    for (char& byte : swapped) {
        if (byte == '\\') byte = '/';
        else if (byte == '/') byte = '\\';
    }
    return swapped;
}

std::optional<char> driveLetterOf(std::string_view text)
{
    if (text.size() < 3 || text[0] < 'a' || text[0] > 'z' || text[1] != ':' || text[2] != '\\') return std::nullopt;
    return text[0];
}

std::optional<std::string> folderBelowDrive(std::string_view folderText)
{
    constexpr std::size_t rootLength = 3;
    if (!driveLetterOf(folderText) || !folderText.ends_with('\\')) return std::nullopt;
    const std::string_view below = folderText.substr(rootLength, folderText.size() - rootLength - 1);
    if (below.empty()) return std::string();
    // A name's own backslash is shown to the engine as a slash: rare, so
    // looked for once in the whole text.
    std::string folder = below.find('/') == std::string_view::npos ? std::string(below) : swapSeparators(below);
    // Part by part, each end found by memchr, as the text may be tens of
    // thousands of bytes deep: every part between two backslashes is a
    // name, none empty, none a dot entry.
    for (std::size_t start = 0;;) {
        const std::size_t end = below.find('\\', start);
        const std::string_view part = below.substr(start, end == std::string_view::npos ? end : end - start);
        if (part.empty() || part == "." || part == "..") return std::nullopt;
        if (end == std::string_view::npos) return folder;
        folder[end] = '/';
        start = end + 1;
    }
}

std::optional<DriveEntryPath> splitDrivePath(std::string_view text)
{
    const std::size_t lastSeparator = text.rfind('\\');
    if (lastSeparator == std::string_view::npos || lastSeparator + 1 == text.size()) return std::nullopt;
    std::optional<std::string> folder = folderBelowDrive(text.substr(0, lastSeparator + 1));
    if (!folder) return std::nullopt;
    return DriveEntryPath{text[0], std::move(*folder), swapSeparators(text.substr(lastSeparator + 1))};
}

std::string joinBelow(std::string_view top, std::string_view folder, std::string_view name)
{
    std::string path(top);
    if (!path.ends_with('/')) path += '/';
    if (!folder.empty()) {
        path += folder;
        path += '/';
    }
    path += name;
    return path;
}
