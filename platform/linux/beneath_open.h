#pragma once
// Opening folders below a folder held open, where the kernel itself refuses
// every way out: no symbolic link is followed (not even one that stays
// inside), no "..", no magic link of /proc; optionally no mount crossed.

#include <string_view>

#include "platform/linux/unique_fd.h"

struct BeneathRules {
    bool oneFileSystem = false;  // refuse a folder on another mount
};

// Opens `below` ('/'-separated names, "" for the top itself) as a folder
// relative to `top`, read-only, for listing and for deleting in it. On
// failure the descriptor is invalid and errno says why (ELOOP: a link
// stood where a folder was; EXDEV: another file system).
UniqueFd openFolderBeneath(int top, std::string_view below, const BeneathRules& rules);

// True when this kernel refused openat2 and every open goes part by part.
bool openingPartByPart();
