#include "ui/terminal/leftover_reasons.h"

#include <cerrno>
#include <cstring>

namespace {

const std::string asOwner = "run again as root or as the folder's owner (sudo)";
const std::string checkDisk =
    "check the disk (in Windows: chkdsk /f; from Linux: ntfsfix for NTFS), then run again";

LeftoverReason otherError(int error)
{
    return {std::strerror(error), "run again; if it stays, delete it by hand (rm)"};
}

} // namespace

LeftoverReason reasonFileStays(int error, bool runningAsRoot)
{
    switch (error) {
    case EROFS:
        return {"the disk is mounted read-only",
                "mount it read-write (after Windows was shut down fully, not hibernated), then run again"};
    case EACCES:
    case EPERM:
        if (runningAsRoot)
            return {"the file system refuses it (an immutable or append-only file, or a protected one)",
                    "lsattr shows an immutable file: chattr -i it, then run again"};
        return {"the folder is not writable for this user", asOwner};
    case EBUSY:
    case ETXTBSY:
        return {"the file is in use", "end the program that uses it (fuser -v FILE), then run again"};
    case EIO:
        return {"an I/O error", checkDisk};
    case 0:
        return {"it came back after the deletion, or was made during the clean", "run again"};
    default:
        return otherError(error);
    }
}

LeftoverReason reasonFolderUnread(int error, bool runningAsRoot)
{
    switch (error) {
    case EACCES:
    case EPERM:
        if (runningAsRoot) return {"the file system refuses to list it", checkDisk};
        return {"this user may not read it; nothing in it was searched", asOwner};
    case EIO:
        return {"an I/O error; what was not read was not searched", checkDisk};
    case EINTR:
        return {"the reading was stopped", "run again"};
    default:
        return otherError(error);
    }
}
