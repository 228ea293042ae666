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

// Tries openat2 on `top` itself ("." beneath it), where it can fail only
// when the call itself is refused: a kernel before 5.6 (ENOSYS), a
// sandbox's filter (EPERM, EACCES), a kernel that does not know a flag
// (EINVAL). Then every later open goes part by part, and the refusal's
// errno is returned; 0 when openat2 serves (or was already given up).
int checkOpenat2(int top, const BeneathRules& rules);

// True when this kernel refused openat2 and every open goes part by part.
bool openingPartByPart();
