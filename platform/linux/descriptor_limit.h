#pragma once
// The descriptors this process may hold at once (RLIMIT_NOFILE): a clean
// that runs short of them fails folder after folder with EMFILE, where
// "run again" cannot help.

#include <cstddef>

struct DescriptorLimit {
    std::size_t now = 0;      // the soft limit, after raising it
    std::size_t highest = 0;  // the hard limit: what an unprivileged raise may reach
};

// Raises the soft limit to `wanted` when it is lower and the hard limit
// allows (as far as it allows); never lowers it. The limits then in force.
DescriptorLimit raiseDescriptorLimit(std::size_t wanted);

// The soft limit now.
std::size_t descriptorLimit();
