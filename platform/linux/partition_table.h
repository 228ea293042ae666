#pragma once
// The type a disk's partition table gives a partition: GPT's type GUID or
// MBR's type byte, read from the disk's first sectors. Windows' own
// partitions that hold no user's files (the EFI system partition,
// Microsoft's reserved and recovery partitions) are told by it.

#include <cstddef>
#include <optional>
#include <span>
#include <string>

enum class PartitionRole { data, efiSystem, microsoftReserved, windowsRecovery };

// The role of partition `number` (1 for the first) in the table at the
// start of `disk` (its first sectors: the MBR, and for GPT the header and
// its entries), with sectors of `sectorSize` bytes. Nothing when the bytes
// hold no table that lists it. Only the bytes given are read.
std::optional<PartitionRole> partitionRoleInTable(std::span<const unsigned char> disk, unsigned number,
                                                  std::size_t sectorSize);

// The role of the partition /sys/class/block/NAME, read from its disk's
// table (the disk's first 64 KiB, read-only); nothing when it cannot be read.
std::optional<PartitionRole> partitionRoleOfDevice(const std::string& name);
