/*
 * Reads the soft RLIMIT_NOFILE and raises it at need, giving limits as counts; a failed getrlimit
 * reads as 0, not as unlimited.
 */
#include "platform/linux/descriptor_limit.h"

#include <sys/resource.h>

#include <algorithm>

namespace {

std::size_t asCount(rlim_t limit)
{
    return limit == RLIM_INFINITY ? static_cast<std::size_t>(-1) : static_cast<std::size_t>(limit);
}

} // namespace

DescriptorLimit raiseDescriptorLimit(std::size_t wanted)
{
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return {};
    if (asCount(limit.rlim_cur) < wanted) {
        rlimit raised = limit;
        // Capped at the hard limit, since setrlimit refuses a soft limit above it: 5000 wanted
        // under a hard 4096 asks for 4096.
        raised.rlim_cur = std::min<rlim_t>(static_cast<rlim_t>(wanted), limit.rlim_max);
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    return {asCount(limit.rlim_cur), asCount(limit.rlim_max)};
}

std::size_t descriptorLimit()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    return asCount(limit.rlim_cur);
}
