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

LeftoverReason reasonFolderSkipped(NotSearched why)
{
    const std::string runAgain = "run again once nothing else changes the disk";
    switch (why) {
    case NotSearched::vanished:
        return {"it was gone when its turn came (deleted or moved while the clean ran)", runAgain};
    case NotSearched::notAFolder:
        return {"a link or a file stood in its place when its turn came (a link is never followed)", runAgain};
    case NotSearched::otherMount:
        return {"a mount begins there (another disk, a bind mount or one of the kernel's own file systems), left "
                "alone as -x asks",
                "if it is a disk, clean it on its own (cadclean FOLDER), or run again without -x"};
    case NotSearched::kernelFileSystem:
        return {"one of the kernel's own file systems (proc, sysfs, devtmpfs, ...) is mounted there; never entered",
                "nothing of a disk lies there; unmount it (umount) if it does not belong there"};
    case NotSearched::loop:
        return {"a file system loop: the top folder, a folder above it or one on the way down to it is mounted "
                "there again; not entered",
                "what it shows is searched where it first appears, or lies outside the folder; unmount it "
                "(umount) if it does not belong there"};
    case NotSearched::unreadable:
        break;
    }
    return {"it could not be read", "run again"};
}
