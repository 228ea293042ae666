// A volume's first sector, as a stranger's disk holds it: any bytes, of any
// length, are read without a fault, and a kind is only ever found where its
// signature is.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "platform/linux/windows_disks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const unsigned char> sector(data, size);
    const std::optional<WindowsFileSystem> kind = fileSystemBySignature(sector);
    const auto holds = [&](std::size_t at, const char* text) {
        return size >= at + std::strlen(text) && std::memcmp(data + at, text, std::strlen(text)) == 0;
    };
    if (kind == WindowsFileSystem::ntfs && !holds(3, "NTFS    ")) std::abort();
    if (kind == WindowsFileSystem::exfat && !holds(3, "EXFAT   ")) std::abort();
    if (kind == WindowsFileSystem::bitlocker && !holds(3, "-FVE-FS-")) std::abort();
    if (kind == WindowsFileSystem::fat && (size < 512 || data[510] != 0x55 || data[511] != 0xAA)) std::abort();
    return 0;
}
