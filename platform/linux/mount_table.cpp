/*
 * Reads the kernel's text list of mounts and answers questions about it. readMountTable takes the
 * list as one string, and parseMountInfo cuts it into lines and fields, unescaping a field only
 * after the split because a path may hold spaces. The lookups work on the parsed entries and their
 * option strings and never touch a mount. Entries keep the kernel's order, on which mountHolding
 * relies.
 */
#include "platform/linux/mount_table.h"

#include <fstream>
#include <limits>
#include <sstream>

namespace {

bool isOctalDigit(char byte)
{
    return byte >= '0' && byte <= '7';
}

std::vector<std::string_view> splitOn(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Empty parts are kept: "a,,b" gives three, and an empty text gives one. `start` may equal the
    // size after a trailing separator, which yields the last, empty part. The parts are views, so
    // the text must outlive them.
    while (start <= text.size()) {
        const std::size_t end = text.find(separator, start);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        parts.push_back(text.substr(start, stop - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

bool parseNumber(std::string_view field, std::uint64_t& number)
{
    if (field.empty()) return false;
    number = 0;
    for (const char digit : field) {
        // Signs and spaces are refused too. On false `number` may hold the digits read so far, and
        // the callers here drop it.
        if (digit < '0' || digit > '9') return false;
        number = number * 10 + static_cast<std::uint64_t>(digit - '0');
    }
    return true;
}

bool parseDeviceNumbers(std::string_view field, unsigned& major, unsigned& minor)
{
    const std::size_t colon = field.find(':');
    std::uint64_t majorNumber = 0;
    std::uint64_t minorNumber = 0;
    // Both halves are parsed before either result is written, so a malformed field leaves `major`
    // and `minor` as they were. "8:17" gives 8 and 17.
    if (colon == std::string_view::npos || !parseNumber(field.substr(0, colon), majorNumber) ||
        !parseNumber(field.substr(colon + 1), minorNumber))
        return false;
    major = static_cast<unsigned>(majorNumber);
    minor = static_cast<unsigned>(minorNumber);
    return true;
}

bool isAtOrBelow(std::string_view path, std::string_view mountPoint)
{
    if (mountPoint == "/") return true;
    // The next byte must be a slash: "/mnt/a" holds "/mnt/a/x" but not "/mnt/ab". The root is
    // handled above because its own slash is already part of the prefix.
    return path.starts_with(mountPoint) && (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

} // namespace

std::string unescapeMountField(std::string_view field)
{
    std::string bytes;
    bytes.reserve(field.size());
    for (std::size_t index = 0; index < field.size(); ++index) {
        // The first digit stops at 3 because \377 is 255, the largest byte. A backslash without
        // three such digits after it is kept as it stands.
        if (field[index] == '\\' && index + 3 < field.size() && field[index + 1] <= '3' && isOctalDigit(field[index + 1]) &&
            isOctalDigit(field[index + 2]) && isOctalDigit(field[index + 3])) {
            // \040 gives 0 * 64 + 4 * 8 + 0 = 32, a space.
            bytes += static_cast<char>((field[index + 1] - '0') * 64 + (field[index + 2] - '0') * 8 +
                                       (field[index + 3] - '0'));
            index += 3;
            continue;
        }
        bytes += field[index];
    }
    return bytes;
}

std::vector<MountedFileSystem> parseMountInfo(std::string_view text)
{
    std::vector<MountedFileSystem> mounts;
    for (const std::string_view line : splitOn(text, '\n')) {
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const std::vector<std::string_view> fields = splitOn(line, ' ');
        // Any number of optional fields, even none, may follow the first six, so the "-" has to be
        // searched for from here.
        std::size_t separator = 6;
        while (separator < fields.size() && fields[separator] != "-") ++separator;
        // Also proves that fields 0 to 5 exist. The empty piece after the last newline drops out
        // here.
        if (separator + 2 >= fields.size()) continue;
        MountedFileSystem mount;
        if (!parseNumber(fields[0], mount.id) || !parseNumber(fields[1], mount.parentId)) continue;
        if (!parseDeviceNumbers(fields[2], mount.major, mount.minor)) continue;
        mount.root = unescapeMountField(fields[3]);
        mount.mountPoint = unescapeMountField(fields[4]);
        mount.mountOptions = std::string(fields[5]);
        mount.type = unescapeMountField(fields[separator + 1]);
        mount.source = unescapeMountField(fields[separator + 2]);
        if (separator + 3 < fields.size()) mount.superOptions = std::string(fields[separator + 3]);
        if (mount.mountPoint.empty() || mount.mountPoint[0] != '/') continue;
        mounts.push_back(std::move(mount));
    }
    return mounts;
}

std::vector<MountedFileSystem> readMountTable()
{
    std::ifstream file("/proc/self/mountinfo");
    std::ostringstream text;
    // When the file cannot be opened nothing is inserted, and the empty text parses to no mounts.
    text << file.rdbuf();
    return parseMountInfo(text.str());
}

std::optional<MountedFileSystem> mountHolding(std::string_view path, const std::vector<MountedFileSystem>& mounts)
{
    const MountedFileSystem* found = nullptr;
    // `>=` lets a later mount on the same point win, as it covers the earlier one: of "/", "/mnt"
    // and a second "/mnt", the path "/mnt/x" gets the last.
    for (const MountedFileSystem& mount : mounts)
        if (isAtOrBelow(path, mount.mountPoint) && (!found || mount.mountPoint.size() >= found->mountPoint.size()))
            found = &mount;
    if (!found) return std::nullopt;
    return *found;
}

bool hasMountOption(std::string_view options, std::string_view option)
{
    for (const std::string_view part : splitOn(options, ','))
        if (part == option) return true;
    return false;
}

std::optional<std::string_view> mountOptionValue(std::string_view options, std::string_view name)
{
    // The length test makes the byte after the name readable, and that byte must be "=": "user"
    // does not match "user_id=1000". The value is a view into `options`.
    for (const std::string_view part : splitOn(options, ','))
        if (part.size() > name.size() && part.starts_with(name) && part[name.size()] == '=')
            return part.substr(name.size() + 1);
    return std::nullopt;
}

bool isFuseType(std::string_view type)
{
    // The dot matters: the kernel's "fusectl" begins with "fuse" but is no FUSE mount.
    return type == "fuse" || type == "fuseblk" || type.starts_with("fuse.");
}

std::optional<std::uint64_t> fuseOwner(const MountedFileSystem& mount)
{
    if (!isFuseType(mount.type)) return std::nullopt;
    // user_id belongs to the file system, so it stands in the super options, not in the mount's
    // own.
    const std::optional<std::string_view> value = mountOptionValue(mount.superOptions, "user_id");
    std::uint64_t owner = 0;
    // A FUSE mount always carries its owner; one that does not say is
    // taken as not root's.
    if (!value || !parseNumber(*value, owner)) return std::numeric_limits<std::uint64_t>::max();
    return owner;
}
