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
    // One pass, as the text may be tens of thousands of bytes deep: every
    // part between two backslashes is a name, none empty, none a dot entry.
    std::string folder(below);
    std::size_t partStart = 0;
    for (std::size_t at = 0; at <= folder.size(); ++at) {
        if (at < folder.size() && folder[at] != '\\') {
            if (folder[at] == '/') folder[at] = '\\';
            continue;
        }
        const std::string_view part = below.substr(partStart, at - partStart);
        if (!below.empty() && (part.empty() || part == "." || part == "..")) return std::nullopt;
        if (at < folder.size()) folder[at] = '/';
        partStart = at + 1;
    }
    return folder;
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
