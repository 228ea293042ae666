#pragma once
// The folder a person names: opened once, here, and refused when it is the
// root or one of the kernel's own file systems (the same list as a mount
// met below it: proc, sysfs, devtmpfs, ...).

#include <string>

#include "platform/linux/unique_fd.h"

struct TopFolder {
    UniqueFd fd;
    std::string path;   // as the kernel resolved it, for the report
    std::string error;  // why it was refused; empty when it is open
};

TopFolder openTopFolder(const std::string& given);
