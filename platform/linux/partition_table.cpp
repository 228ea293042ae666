/*
 * Finds what a partition is for from the type its disk's partition table gives it.
 * partitionRoleOfDevice uses /sys to get the partition's number, its disk and the sector size, and
 * reads the head of the disk; partitionRoleInTable works on those bytes alone and passes them to
 * roleInGpt when an entry marks the disk as GPT. An empty result means that no role was found,
 * which is not the same as PartitionRole::data.
 */
#include "platform/linux/partition_table.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/linux/unique_fd.h"

namespace {

using Guid = std::array<unsigned char, 16>;

// GUIDs as they lie on the disk: the first three fields little-endian.
constexpr Guid efiSystemGuid = {0x28, 0x73, 0x2a, 0xc1, 0x1f, 0xf8, 0xd2, 0x11,
                                0xba, 0x4b, 0x00, 0xa0, 0xc9, 0x3e, 0xc9, 0x3b};
constexpr Guid microsoftReservedGuid = {0x16, 0xe3, 0xc9, 0xe3, 0x5c, 0x0b, 0xb8, 0x4d,
                                        0x81, 0x7d, 0xf9, 0x2d, 0xf0, 0x02, 0x15, 0xae};
constexpr Guid windowsRecoveryGuid = {0xa4, 0xbb, 0x94, 0xde, 0xd1, 0x06, 0x40, 0x4d,
                                      0xa1, 0x6a, 0xbf, 0xd5, 0x01, 0x79, 0xd6, 0xac};

constexpr unsigned char mbrEfiSystem = 0xef;
constexpr unsigned char mbrProtective = 0xee;
constexpr unsigned char mbrWindowsRecovery = 0x27;
// Enough for the usual GPT: with 4096-byte sectors the entries begin at 8 KiB, and 128 of 128
// bytes take 16 KiB, ending at 24 KiB.
constexpr std::size_t diskHeadBytes = 64 * 1024;

std::uint64_t littleEndian(std::span<const unsigned char> bytes, std::size_t offset, std::size_t size)
{
    std::uint64_t value = 0;
    // Starts at the highest byte; testing before the decrement lets the unsigned index stop at 0.
    // The bytes 80 00 00 00 give 128. The caller makes sure the range lies within `bytes`.
    for (std::size_t index = size; index-- > 0;) value = value << 8 | bytes[offset + index];
    return value;
}

std::optional<PartitionRole> roleInGpt(std::span<const unsigned char> disk, unsigned number, std::size_t sectorSize)
{
    const std::span<const unsigned char> header = disk.subspan(sectorSize);
    // The fields read below end at byte 88, so this length covers them.
    if (header.size() < 92 || std::memcmp(header.data(), "EFI PART", 8) != 0) return std::nullopt;
    const std::uint64_t entriesAt = littleEndian(header, 72, 8);
    const std::uint64_t entries = littleEndian(header, 80, 4);
    const std::uint64_t entrySize = littleEndian(header, 84, 4);
    // Dividing the disk size avoids a product that could overflow, and it keeps `tableAt` within
    // the disk, so the subtractions below cannot wrap. An entry must hold at least its 16-byte
    // type.
    if (number == 0 || number > entries || entrySize < 16 || entriesAt > disk.size() / sectorSize) return std::nullopt;
    const std::uint64_t tableAt = entriesAt * sectorSize;
    const std::uint64_t within = (number - 1) * entrySize;  // below 2^64: both factors below 2^32
    // The first test has to come first, or the second subtraction could wrap. Entry 3 of 128 bytes
    // in a table at sector 2 of 512 bytes lies at 1024 + 256 = 1280.
    if (within > disk.size() - tableAt || disk.size() - tableAt - within < 16) return std::nullopt;
    const std::uint64_t offset = tableAt + within;
    Guid type {};
    std::memcpy(type.data(), disk.data() + offset, type.size());
    if (type == Guid {}) return std::nullopt;
    if (type == efiSystemGuid) return PartitionRole::efiSystem;
    if (type == microsoftReservedGuid) return PartitionRole::microsoftReserved;
    if (type == windowsRecoveryGuid) return PartitionRole::windowsRecovery;
    return PartitionRole::data;
}

std::string firstLine(const std::string& path)
{
    std::ifstream file(path);
    // Stays empty when the file cannot be read, which partitionRoleOfDevice takes to mean that the
    // device is no partition.
    std::string line;
    std::getline(file, line);
    return line;
}

std::size_t numberOr(const std::string& text, std::size_t otherwise)
{
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: "512x", an empty text or an overflow gives `otherwise`.
    return error == std::errc() && end == text.data() + text.size() ? value : otherwise;
}

} // namespace

std::optional<PartitionRole> partitionRoleInTable(std::span<const unsigned char> disk, unsigned number,
                                                  std::size_t sectorSize)
{
    // The signature is asked for on GPT disks as well, since their first sector carries a
    // protective MBR.
    if (sectorSize < 512 || disk.size() < 512 || disk[510] != 0x55 || disk[511] != 0xaa) return std::nullopt;
    // Entries of 16 bytes start at byte 446 with the type at their byte 4: 450 for the first, 498
    // for the last, within the 512 bytes tested above.
    const auto typeOfEntry = [&](unsigned entry) { return disk[446 + 16 * entry + 4]; };
    // All four are searched before any is read as an MBR partition, because on a GPT disk `number`
    // counts GPT entries instead.
    for (unsigned entry = 0; entry < 4; ++entry)
        if (typeOfEntry(entry) == mbrProtective) return roleInGpt(disk, number, sectorSize);
    // The four primary partitions; a logical one (5 and up) lies in an
    // extended partition's own chain, not read here.
    if (number == 0 || number > 4 || typeOfEntry(number - 1) == 0) return std::nullopt;
    if (typeOfEntry(number - 1) == mbrEfiSystem) return PartitionRole::efiSystem;
    if (typeOfEntry(number - 1) == mbrWindowsRecovery) return PartitionRole::windowsRecovery;
    return PartitionRole::data;
}

std::optional<PartitionRole> partitionRoleOfDevice(const std::string& name)
{
    const std::string sys = "/sys/class/block/" + name;
    const std::string number = firstLine(sys + "/partition");
    std::array<char, 4096> target {};
    // readlink writes no terminator, so the string below is built from the length it returns.
    const ssize_t length = readlink(sys.c_str(), target.data(), target.size() - 1);
    if (number.empty() || length <= 0) return std::nullopt;
    // .../block/sdb/sdb1: the disk is the folder above the partition's.
    std::string path(target.data(), static_cast<std::size_t>(length));
    // Cutting at the last slash leaves ".../block/sdb", whose own last name is then the disk,
    // "sdb".
    path.resize(path.rfind('/'));
    const std::string disk = path.substr(path.rfind('/') + 1);
    const std::size_t sectorSize = numberOr(firstLine("/sys/class/block/" + disk + "/queue/logical_block_size"), 512);
    const UniqueFd fd(open(("/dev/" + disk).c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) return std::nullopt;
    std::vector<unsigned char> head(diskHeadBytes);
    const ssize_t read = pread(fd.get(), head.data(), head.size(), 0);
    if (read <= 0) return std::nullopt;
    // Cut to what was read, so that the bounds tests measure real bytes of the disk and not the
    // zeros the vector was filled with.
    head.resize(static_cast<std::size_t>(read));
    // A number that does not parse becomes 0, which both the MBR and the GPT branch refuse.
    return partitionRoleInTable(head, static_cast<unsigned>(numberOr(number, 0)), sectorSize);
}
