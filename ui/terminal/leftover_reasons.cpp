/*
 * Turns a kernel error, and the facts gathered about the file and its folder, into a reason and an
 * advice. The public functions switch on the error or on the kind of skip; most cases are fixed
 * texts. EACCES and EPERM have many causes, so refusedDeletion and refusedFolder sort them
 * further: their tests run in order, the first that fits gives the answer, and the last return
 * serves when none does. Paths in the commands built here are quoted for the shell by pathOf.
 */
#include "ui/terminal/leftover_reasons.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/folder_drives/drive_path.h"
#include "ui/terminal/display_text.h"
#include "ui/terminal/shell_word.h"

namespace {

// These are pieces of sentences, without capital or full stop: refusedFolder joins askTheLog and
// checkDisk into one advice, so a changed wording must still read well there.
const std::string asOwner = "run again as root (sudo) or as the folder's owner";
const std::string checkDisk =
    "check the disk (in Windows: chkdsk /f; from Linux: ntfsfix for NTFS), then run again";
const std::string askTheLog = "the kernel's log says why (sudo dmesg | tail), then run again";

LeftoverReason otherError(int error)
{
    return {std::strerror(error), "run again; if it stays, delete it by hand (rm)"};
}

// An empty name gives the folder itself. Slashes at the end are cut before quoting, since
// afterwards a quote could stand behind them; a lone "/" is kept, as it is the root.
std::string pathOf(const Refusal& refusal, std::string_view below, std::string_view name)
{
    std::string path = joinBelow(refusal.top, below, name);
    while (path.size() > 1 && path.ends_with('/')) path.pop_back();
    return shellQuoted(path);
}

// The mask drops the file type and keeps the permission, setuid, setgid and sticky bits: 0100644
// becomes "0644". At most four digits remain, so the buffer has room.
std::string octalMode(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

std::string ownerText(const NodeFacts& node)
{
    return "uid " + std::to_string(node.owner);
}

// "-i", "-a" or "-ia" for chattr, empty when neither flag is set.
std::string flagsToClear(const NodeFacts& node)
{
    std::string flags;
    if (node.immutable) flags += 'i';
    if (node.appendOnly) flags += 'a';
    return flags.empty() ? flags : "-" + flags;
}

// Call it only with a flag set: with neither, it would still answer "append-only".
std::string flagWords(const NodeFacts& node)
{
    if (node.immutable && node.appendOnly) return "immutable and append-only";
    return node.immutable ? "immutable" : "append-only";
}

// The user's own bits the operation needs and the mode lacks ("w", "rwx").
std::string missingOwnBits(mode_t mode, std::string_view needed)
{
    // Letters come out in the order asked, ready for "chmod u+". Mode 0500 with "wx" has the x but
    // not the w, so the result is "w". A letter other than r and w is taken as x.
    std::string missing;
    for (const char bit : needed) {
        const mode_t mask = bit == 'r' ? S_IRUSR : bit == 'w' ? S_IWUSR : S_IXUSR;
        if ((mode & mask) == 0) missing += bit;
    }
    return missing;
}

// All the bits must be there: 0755 gives others r and x, so asking for w and x fails.
bool othersMay(mode_t mode, mode_t needed)
{
    return (mode & needed) == needed;
}

// A deletion the kernel refused (EACCES, EPERM): a flag on the file or its
// folder, the folder's mode, a FUSE file system, or something none of these
// explain.
LeftoverReason refusedDeletion(const Refusal& refusal, std::string_view name)
{
    const RefusalFacts& facts = refusal.facts;
    const std::string folder = pathOf(refusal, facts.folderBelow, "");
    const std::string file = pathOf(refusal, facts.folderBelow, name);

    // Only root (CAP_LINUX_IMMUTABLE) clears these flags.
    std::vector<std::string> whys, commands;
    // Flags are looked at before user and modes, because they stop root too and no chmod lifts
    // them.
    if (!flagsToClear(facts.folder).empty()) {
        whys.push_back("its folder is " + flagWords(facts.folder));
        commands.push_back("chattr " + flagsToClear(facts.folder) + " " + folder);
    }
    if (!flagsToClear(facts.file).empty()) {
        whys.push_back("the file is " + flagWords(facts.file));
        commands.push_back("chattr " + flagsToClear(facts.file) + " " + file);
    }
    if (!commands.empty()) {
        // Each why was pushed together with its command, so whys[0] exists here. With both folder
        // and file flagged, the reasons are joined by "and" and the commands by "&&", the folder
        // first, so that the second runs only if the first succeeded.
        LeftoverReason reason {whys[0], refusal.user == 0 ? "" : "as root: "};
        if (whys.size() > 1) reason.why += " and " + whys[1];
        reason.whatToDo += commands[0];
        if (commands.size() > 1) reason.whatToDo += " && " + commands[1];
        reason.whatToDo += ", then run again";
        return reason;
    }

    // Only for root, whom the modes do not normally hold back; another user on FUSE goes on to the
    // mode tests below, which may explain the refusal.
    if (facts.onFuse && refusal.user == 0)
        return {"the FUSE file system refuses it (its own program decides, not the modes)",
                "see how the disk is mounted (findmnt -T " + folder +
                    "), mount it again read-write as root, then run again"};

    const NodeFacts& folderNode = facts.folder;
    if (refusal.user != 0 && folderNode.known) {
        // In a sticky folder only the owner of the file, the owner of the folder or root may
        // delete. The kernel answers EPERM for this, while a missing write bit gives EACCES, so
        // the error tells the two apart. This comes before the mode tests because a sticky folder
        // is often writable for everyone.
        if ((folderNode.mode & S_ISVTX) != 0 && refusal.error == EPERM && facts.file.known &&
            facts.file.owner != refusal.user && folderNode.owner != refusal.user)
            return {"the folder is sticky (as /tmp is) and the file belongs to " + ownerText(facts.file),
                    "run again as root (sudo) or as the file's owner"};
        // For the folder's owner the kernel looks at the owner bits alone, whatever group and
        // others may do. Deleting needs w and x on the folder, not on the file: 0555 lacks w, so
        // the advice is "chmod u+w". An owner with both bits falls through to the last return.
        if (folderNode.owner == refusal.user) {
            if (const std::string missing = missingOwnBits(folderNode.mode, "wx"); !missing.empty())
                return {"the folder is yours, but its mode (" + octalMode(folderNode.mode) +
                            ") does not let you delete in it",
                        "chmod u+" + missing + " " + folder + ", then run again"};
        } else if (!othersMay(folderNode.mode, S_IWOTH | S_IXOTH)) {
            // A user who does not own the folder cannot chmod it, so the advice is to change the
            // user, not the mode.
            return {"the folder is not writable for this user (it belongs to " + ownerText(folderNode) + ")",
                    asOwner};
        }
    }
    // Without facts on the folder neither owner nor mode can be named, so the text leaves both
    // out.
    if (refusal.user != 0 && !folderNode.known) return {"the folder is not writable for this user", asOwner};
    // Reached by root when there is neither flag nor FUSE, and by other users when the folder's
    // facts are known and its mode would allow the deletion.
    return {"refused, though no flag and no mode explains it (a security module such as SELinux or "
            "AppArmor, or the file system itself)",
            askTheLog};
}

// Here below is the folder that could not be read, while the facts describe facts.folderBelow,
// which may be a folder above it.
LeftoverReason refusedFolder(const Refusal& refusal, std::string_view below)
{
    const RefusalFacts& facts = refusal.facts;
    if (facts.onFuse && refusal.user == 0)
        return {"a FUSE mount closed to everyone but the user who mounted it, root too; nothing in it was searched",
                "run this as that user, or unmount it and mount it again as root (or with -o allow_other)"};
    // Root is answered in full by here, so the tests after this one deal with ordinary users only.
    if (refusal.user == 0)
        return {"the file system or a security module (SELinux, AppArmor) refuses to list it, even to root; "
                "nothing in it was searched",
                askTheLog + "; if the disk is at fault, " + checkDisk};

    const NodeFacts& folder = facts.folder;
    // Owner and mode belong to the folder the facts describe, so the text must say which one that
    // is; the chmod below names the same one.
    const std::string which = facts.folderBelow == below ? "the folder" : "the folder above it";
    // All three bits are asked for: listing needs r, reaching what is inside needs x, and the
    // deletions to follow need w. Mode 0300 lacks only r, yet the advice is the full u+rwx.
    if (folder.known && folder.owner == refusal.user && !missingOwnBits(folder.mode, "rwx").empty())
        return {which + " is yours, but its mode (" + octalMode(folder.mode) +
                    ") keeps you out; nothing in it was searched",
                "chmod u+rwx " + pathOf(refusal, facts.folderBelow, "") + ", then run again"};
    if (folder.known && folder.owner != refusal.user)
        return {"this user may not read it (" + which + " belongs to " + ownerText(folder) +
                    "); nothing in it was searched",
                asOwner};
    // Left for a folder without facts, or one whose owner has all three bits and was refused all
    // the same.
    return {"this user may not read it; nothing in it was searched", asOwner};
}

} // namespace

LeftoverReason reasonFileStays(const Refusal& refusal, std::string_view name)
{
    switch (refusal.error) {
    case EROFS:
        return {"the disk is mounted read-only",
                "mount it read-write (after Windows was shut down fully, not hibernated), then run again"};
    case EACCES:
    case EPERM:
        return refusedDeletion(refusal, name);
    case EBUSY:
    case ETXTBSY:
        return {"the file is in use", "end the program that uses it (fuser -v FILE), then run again"};
    case EIO:
        return {"an I/O error", checkDisk};
    // The deletion itself succeeded, so there is no error to explain, only a file found there
    // again.
    case 0:
        return {"it came back after the deletion, or was made during the clean", "run again"};
    default:
        return otherError(refusal.error);
    }
}

LeftoverReason reasonFolderUnread(const Refusal& refusal, std::string_view below)
{
    switch (refusal.error) {
    case EACCES:
    case EPERM:
        return refusedFolder(refusal, below);
    case EIO:
        return {"an I/O error; what was not read was not searched", checkDisk};
    // EINTR is no fault of the folder: the call was interrupted by a signal, so trying again is
    // enough.
    case EINTR:
        return {"the reading was stopped", "run again"};
    default:
        return otherError(refusal.error);
    }
}

LeftoverReason reasonFolderSkipped(NotSearched why)
{
    const std::string runAgain = "run again once nothing else changes the disk";
    // There is no default, so a compiler can warn when a new NotSearched value has no case; at run
    // time such a value would get the general text after the switch.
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
    // The error is not known here, so this shares the general text; reasonFolderUnread, which is
    // given the error, can say more.
    case NotSearched::unreadable:
        break;
    }
    return {"it could not be read", "run again"};
}
