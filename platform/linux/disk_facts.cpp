/*
 * Asks the kernel about processors and file systems; a failed call gives 1 or false.
 */
#include "platform/linux/disk_facts.h"

#include <sched.h>
#include <sys/statfs.h>

namespace {

constexpr long fuseMagic = 0x65735546;

} // namespace

unsigned usableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // Fails too when the kernel's processor mask outgrows cpu_set_t's 1024 bits.
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    const int count = CPU_COUNT(&set);
    return count > 0 ? static_cast<unsigned>(count) : 1;
}

bool onUserSpaceFileSystem(int fd)
{
    struct statfs fileSystem {};
    return fstatfs(fd, &fileSystem) == 0 && fileSystem.f_type == fuseMagic;
}
