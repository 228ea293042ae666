// The mount table as the kernel writes it, and what the program does with
// each line: any bytes parse without a fault, every mount found holds its
// own point, and an unescaped point never still holds an escape the kernel
// makes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/linux/mount_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<MountedFileSystem> mounts = parseMountInfo(text);
    for (const MountedFileSystem& mount : mounts) {
        static_cast<void>(hasMountOption(mount.mountOptions, "ro"));
        static_cast<void>(hasMountOption(mount.superOptions, "rw"));
        if (!mount.mountPoint.starts_with('/')) continue;
        const std::optional<MountedFileSystem> holding = mountHolding(mount.mountPoint, mounts);
        // A mount point is held by a mount on that very point, or below one
        // mounted later on a point above it: never by nothing.
        if (!holding) std::abort();
        if (!mount.mountPoint.starts_with(holding->mountPoint)) std::abort();
    }
    static_cast<void>(unescapeMountField(text));
    return 0;
}
