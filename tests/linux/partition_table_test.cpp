/*
 * Builds small disk images in memory, with an MBR alone or with a GPT behind it, and asks
 * partitionRoleInTable for the role of a numbered partition. gptDisk starts from mbrDisk, so its
 * images also carry the protective MBR entry of type 0xee. One test goes through the known types
 * and the partition numbers at the edges; the other cuts or spoils the images and expects no role.
 */
#include "platform/linux/partition_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Used to lay out the images and also passed to the function under test. The two must agree, as
// the GPT header is looked for one sector in.
constexpr std::size_t sector = 512;

// MBR entries are 16 bytes each from offset 446, with the type at byte 4, so the second type lands
// at 446 + 16 + 4 = 466. Give at most four types: a fifth entry would run into the end mark at
// 510. Forty sectors are 20480 bytes, enough for a GPT's 128 entries, which end at 1024 + 128 *
// 128 = 17408.
std::vector<unsigned char> mbrDisk(std::initializer_list<unsigned char> types)
{
    std::vector<unsigned char> disk(sector * 40);
    unsigned entry = 0;
    for (const unsigned char type : types) disk[446 + 16 * entry++ + 4] = type;
    disk[510] = 0x55;
    disk[511] = 0xaa;
    return disk;
}

// Writes the lowest `size` bytes of the value, least significant first, so not only 32-bit fields:
// the value 2 with size 8 gives 02 and seven zero bytes. The range must lie within the disk.
void put32(std::vector<unsigned char>& disk, std::size_t offset, std::uint64_t value, std::size_t size)
{
    for (std::size_t index = 0; index < size; ++index) disk[offset + index] = static_cast<unsigned char>(value >> (8 * index));
}

// A GPT of 128-byte entries at LBA 2 with the given type GUIDs (as text,
// the way gdisk and udev write them).
std::vector<unsigned char> gptDisk(std::initializer_list<const char*> types, std::uint64_t entriesAt = 2)
{
    std::vector<unsigned char> disk = mbrDisk({0xee});
    std::memcpy(disk.data() + sector, "EFI PART", 8);
    // Header fields: where the entries start, as a block number, then how many there are, then the
    // size of one.
    put32(disk, sector + 72, entriesAt, 8);
    put32(disk, sector + 80, 128, 4);
    put32(disk, sector + 84, 128, 4);
    std::size_t offset = entriesAt * sector;
    for (const char* text : types) {
        // The block number itself is checked because the product above can wrap for a huge one.
        // The header then still holds that number, but no entry is written outside the image.
        if (entriesAt > disk.size() / sector || offset + 128 > disk.size()) break;
        unsigned bytes[16];
        // The first three groups of a GUID are stored with their bytes reversed, the last two as
        // written. "c12a7328" becomes 28 73 2a c1, hence the swapped indexes.
        std::sscanf(text, "%2x%2x%2x%2x-%2x%2x-%2x%2x-%2x%2x-%2x%2x%2x%2x%2x%2x", &bytes[3], &bytes[2], &bytes[1],
                    &bytes[0], &bytes[5], &bytes[4], &bytes[7], &bytes[6], &bytes[8], &bytes[9], &bytes[10],
                    &bytes[11], &bytes[12], &bytes[13], &bytes[14], &bytes[15]);
        for (unsigned index = 0; index < 16; ++index) disk[offset + index] = static_cast<unsigned char>(bytes[index]);
        offset += 128;
    }
    return disk;
}

constexpr const char* efi = "c12a7328-f81f-11d2-ba4b-00a0c93ec93b";
constexpr const char* reserved = "e3c9e316-0b5c-4db8-817d-f92df00215ae";
constexpr const char* recovery = "de94bba4-06d1-4d40-a16a-bfd50179d6ac";
constexpr const char* basicData = "ebd0a0a2-b9e5-4433-87c0-68b6b72699c7";

TEST(PartitionTable, WindowsOwnPartitionsAreToldByTheirTypeInTheTable)
{
    const std::vector<unsigned char> gpt = gptDisk({efi, reserved, basicData, recovery});
    const std::vector<unsigned char> mbr = mbrDisk({0xef, 0x07, 0x27});
    struct Case {
        const char* what;
        // A reference, so that rows share the two images; both must outlive the table.
        const std::vector<unsigned char>& disk;
        unsigned number;
        std::optional<PartitionRole> role;
    };
    // Partition numbers start at 1 and follow the order of the types given above. 5 is within the
    // 128 declared entries but its type is all zeros, while 129 is past the declared count. An MBR
    // has only four entries of its own, so 5 there would be a logical partition.
    const Case cases[] = {
        {"GPT: EFI system", gpt, 1, PartitionRole::efiSystem},
        {"GPT: Microsoft reserved", gpt, 2, PartitionRole::microsoftReserved},
        {"GPT: basic data", gpt, 3, PartitionRole::data},
        {"GPT: Windows recovery", gpt, 4, PartitionRole::windowsRecovery},
        {"GPT: an empty entry", gpt, 5, std::nullopt},
        {"GPT: beyond its entries", gpt, 129, std::nullopt},
        {"GPT: partition 0", gpt, 0, std::nullopt},
        {"MBR: EFI system (0xef)", mbr, 1, PartitionRole::efiSystem},
        {"MBR: NTFS (0x07)", mbr, 2, PartitionRole::data},
        {"MBR: recovery (0x27)", mbr, 3, PartitionRole::windowsRecovery},
        {"MBR: an empty entry", mbr, 4, std::nullopt},
        {"MBR: a logical partition", mbr, 5, std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(partitionRoleInTable(row.disk, row.number, sector), row.role);
    }
}

TEST(PartitionTable, BytesThatHoldNoWholeTableGiveNothing)
{
    std::vector<unsigned char> noMark = mbrDisk({0xef});
    noMark[511] = 0;
    EXPECT_EQ(partitionRoleInTable(noMark, 1, sector), std::nullopt);
    const std::vector<unsigned char> gpt = gptDisk({efi});
    // The first cut ends at byte 40 of the header, before the fields that locate the entries. The
    // second keeps the header whole but only 8 of the 16 type bytes of entry 1.
    EXPECT_EQ(partitionRoleInTable(std::span(gpt).first(sector + 40), 1, sector), std::nullopt);
    EXPECT_EQ(partitionRoleInTable(std::span(gpt).first(sector * 2 + 8), 1, sector), std::nullopt);
    // Entries said to lie far beyond the bytes given, or at an offset that overflows.
    EXPECT_EQ(partitionRoleInTable(gptDisk({efi}, 1u << 30), 1, sector), std::nullopt);
    EXPECT_EQ(partitionRoleInTable(gptDisk({efi}, ~std::uint64_t{0}), 1, sector), std::nullopt);
    // 100 bytes end even before the MBR's entries at 446.
    EXPECT_EQ(partitionRoleInTable(std::span(gpt).first(100), 1, sector), std::nullopt);
}

} // namespace
