#pragma once
// Makes openat2 answer `error` in this process and every process it starts:
// ENOSYS as a kernel before Linux 5.6 does, EPERM as a container's seccomp
// profile may. False when the filter cannot be set.

#include <cerrno>

bool refuseOpenat2(int error = ENOSYS);
