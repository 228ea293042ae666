/*
 * Turns the mounted Windows disks into open folders to clean, and tells the person, in JSON lines
 * too when asked, what is left out and why. windowsDiskFolders lets selectWindowsDisks choose from
 * one reading of the mount table, opens each choice, then checks every opened disk again before
 * handing its descriptor over. What fails a step joins result.leftAlone with a reason built by one
 * of the small functions above it. hibernatedMountOf puts the same hibernation question to a
 * folder that is already open.
 */
#include "ui/terminal/windows_disk_folders.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/linux/mount_open.h"
#include "ui/terminal/disk_look_wait.h"
#include "ui/terminal/display_text.h"
#include "ui/terminal/terminal.h"
#include "ui/terminal/json_line.h"
#include "ui/terminal/shell_word.h"

namespace {

// Keeps the descriptor open between the first look and the second check, so that both concern the
// same mount.
struct OpenedDisk {
    WindowsDisk disk;
    UniqueFd fd;
    bool hibernated = false;  // searched all the same: --list, or --hibernated-ok
};

void noteLeftAlone(bool json, const DiskLeftAlone& disk)
{
    printNote("  " + printableText(disk.path) + ": not cleaned: " + disk.why +
              (disk.whatToDo.empty() ? "" : "; " + disk.whatToDo));
    if (json)
        printJsonLine(JsonLine().add("event", "not_cleaned").addPath("path", disk.path).add("reason", disk.why)
                          .add("what_to_do", disk.whatToDo).text());
}

// Strictly below, save for the root: a mount point is not below itself, so two disks on one path
// are not taken for one inside the other.
bool isBelow(const std::string& path, const std::string& folder)
{
    return folder == "/" || path.starts_with(folder + "/");
}

// Reads the table afresh and matches the id, not the path: another mount at the same path must not
// pass for this one.
bool stillListed(const MountedFileSystem& mount)
{
    const std::vector<MountedFileSystem> now = readMountTable();
    return std::any_of(now.begin(), now.end(), [&](const MountedFileSystem& other) { return other.id == mount.id; });
}

DiskLeftAlone changedDisk(const MountedFileSystem& mount)
{
    // A mount still in the table is there but its path leads elsewhere; one that is gone was
    // unmounted or replaced. The advice is nearly the same, the reason is not.
    if (stillListed(mount))
        return {mount.mountPoint, "another mount hides it, or a link stands on the way to it",
                "see what is mounted there (findmnt " + shellWord(mount.mountPoint) + "), then run again"};
    return {mount.mountPoint, "it changed while cadclean looked at it (unmounted, or its mount point replaced)",
            "see what is mounted there now (findmnt " + shellWord(mount.mountPoint) + "), then run again"};
}

DiskLeftAlone unreadableDisk(const MountedFileSystem& mount, int error)
{
    const bool root = geteuid() == 0;
    std::string why = std::string("it cannot be opened: ") + std::strerror(error);
    // Added for root as well, since such a mount refuses even root.
    if (error == EACCES && isFuseType(mount.type))
        why += " (a FUSE mount lets in only the user who mounted it, unless mounted with allow_other)";
    return {mount.mountPoint, why, root ? "run again" : "run again as root (sudo)"};
}

} // namespace

// Also called for a disk that is searched all the same; its line then takes only the `why` of this
// entry.
DiskLeftAlone hibernatedDisk(const std::string& mountPoint, const std::string& source)
{
    const std::string where = shellWord(mountPoint);
    return {mountPoint,
            "Windows on it was hibernated or shut down with fast start-up (its hiberfil.sys says so): when it starts "
            "it writes back its own picture of the disk, so a change made now may be lost or damage the disk",
            "start that Windows and shut it down fully (fast start-up off: powercfg /h off, then shutdown /s /t 0), "
            "then run again; or, losing what that Windows had open, mount it with its hibernation removed: "
            "sudo umount " + where + " && sudo ntfs-3g -o remove_hiberfile " + shellWord(source) + " " + where +
                "; or, accepting that risk, run again with --hibernated-ok"};
}

std::optional<MountedFileSystem> hibernatedMountOf(int fd)
{
    // The descriptor may be of a folder deep inside the disk, while hiberfil.sys lies at its root.
    // So the mount is found by its id and its root is opened. An empty result means no hibernation
    // was found, which includes a root that could not be opened.
    const std::uint64_t id = mountIdOf(fd);
    for (const MountedFileSystem& mount : readMountTable()) {
        if (mount.id != id) continue;
        if (mount.type != "ntfs3" && mount.type != "ntfs" && !isFuseType(mount.type)) return std::nullopt;
        const DiskLookWait wait(printableText(mount.mountPoint));
        const OpenedMount root = openMountAsListed(mount);
        if (root.fd.valid() && isHibernationHeader(readHeadOf(root.fd.get(), "hiberfil.sys", 4))) return mount;
        return std::nullopt;
    }
    return std::nullopt;
}

std::string unreadableNote(std::size_t unreadable)
{
    // Root gets no note, as its advice is to run as root. The caller still has the count in
    // result.unreadable.
    if (unreadable == 0 || geteuid() == 0) return {};
    return std::to_string(unreadable) + (unreadable == 1 ? " partition or mount" : " partitions or mounts") +
           " this user cannot read, so whether " + (unreadable == 1 ? "it holds" : "they hold") +
           " a Windows disk is not known; root can read them (sudo cadclean ...)";
}

WindowsDiskFolders windowsDiskFolders(const WindowsDiskRules& rules)
{
    // This one reading serves both the choice of disks and the search for unmounted partitions
    // further down, so a disk is judged against the same table in both.
    const std::vector<MountedFileSystem> mounts = withFuseSources(readMountTable());
    const DriversHere drivers = driversHere();
    const auto signatureOf = [](const MountedFileSystem& mount) {
        const DiskLookWait wait(printableText(mount.mountPoint));
        return signatureOfMount(mount);
    };
    const MountedWindowsDisks found = selectWindowsDisks(mounts, signatureOf, drivers);
    WindowsDiskFolders result;
    result.leftAlone = found.leftAlone;

    std::vector<OpenedDisk> opened;
    for (const WindowsDisk& disk : found.disks) {
        const MountedFileSystem& mount = disk.mount;
        // Only disks already opened are searched. A disk inside one that was left alone is
        // therefore opened and cleaned on its own, since no clean will pass through the outer one.
        const auto outer = std::find_if(opened.begin(), opened.end(), [&](const OpenedDisk& other) {
            return isBelow(mount.mountPoint, other.disk.mount.mountPoint);
        });
        // When the clean keeps to one file system it does not go down into the inner mount, so
        // that one needs a folder of its own.
        if (outer != opened.end() && !rules.oneFileSystem) {
            // Cleaned through the disk it lies in: not left alone.
            noteLeftAlone(rules.json, {mount.mountPoint, "it is mounted inside " + printableText(outer->disk.mount.mountPoint) +
                                                        ", whose clean goes through it", ""});
            continue;
        }
        const DiskLookWait wait(printableText(mount.mountPoint));
        OpenedMount root = openMountAsListed(mount);
        // Comes before the test for a valid descriptor, so that a path leading to another mount is
        // reported as that and not as a failure to open.
        if (root.elsewhere) {
            result.leftAlone.push_back(changedDisk(mount));
            continue;
        }
        if (!root.fd.valid()) {
            result.leftAlone.push_back(unreadableDisk(mount, root.error));
            continue;
        }
        // Asked of the disk opened, never of its path again.
        const bool hibernated =
            disk.kind == WindowsFileSystem::ntfs && isHibernationHeader(readHeadOf(root.fd.get(), "hiberfil.sys", 4));
        // A listing deletes nothing, so it may look at a hibernated disk. The flag is kept with
        // the disk, and its line below carries the warning.
        if (hibernated && !rules.listOnly && !rules.hibernatedOk) {
            result.leftAlone.push_back(hibernatedDisk(mount.mountPoint, mount.source));
            continue;
        }
        opened.push_back({disk, std::move(root.fd), hibernated});
    }
    // The look is over: a disk whose place changed meanwhile is not the one looked at.
    std::vector<std::string> lines;
    // A second pass, after every disk has been opened: looking at a later disk can take long
    // enough for an earlier one to be unmounted or covered.
    for (OpenedDisk& disk : opened) {
        const DiskLookWait wait(printableText(disk.disk.mount.mountPoint));
        if (!stillAtItsPlace(disk.fd.get(), disk.disk.mount)) {
            result.leftAlone.push_back(changedDisk(disk.disk.mount));
            continue;
        }
        std::string line = "  " + printableText(disk.disk.mount.mountPoint) + " (" + printableText(disk.disk.mount.type) +
                           " on " + printableText(disk.disk.mount.source) + ")";
        if (disk.disk.readOnly)
            line += ", mounted read-only: nothing on it can be deleted; to make it writable: " + disk.disk.remountCommand;
        if (disk.hibernated) line += "; " + hibernatedDisk(disk.disk.mount.mountPoint, disk.disk.mount.source).why;
        // Filled in by hand and not through openTopFolder, which would look the path up again and
        // could reach another mount. `error` stays empty, which marks the folder as open.
        TopFolder top;
        top.fd = std::move(disk.fd);
        top.path = disk.disk.mount.mountPoint;
        result.folders.push_back(std::move(top));
        // One entry for each folder, in the same order, and empty for a writable disk: the two
        // lists must be pushed together.
        result.remountCommands.push_back(disk.disk.remountCommand);
        lines.push_back(std::move(line));
    }
    // The lines were held back until now so that the count comes first and covers only the disks
    // that passed the second check.
    printNote("cadclean: Windows disks mounted on this machine: " + std::to_string(result.folders.size()));
    for (const std::string& line : lines) printNote(line);

    const std::vector<BlockVolume> volumes = blockVolumes();
    std::vector<UnmountedPartition> unmounted = unmountedWindowsPartitions(volumes, mounts, drivers);
    // Those --mount tried: left alone with its reason, not the plain one.
    std::erase_if(unmounted, [&](const UnmountedPartition& partition) {
        // Here the path of an entry is a device, /dev/sdb2 for example, since the disk was not
        // mounted.
        return std::any_of(rules.alreadyLeftAlone.begin(), rules.alreadyLeftAlone.end(),
                           [&](const DiskLeftAlone& disk) { return disk.path == partition.device; });
    });
    result.leftAlone.insert(result.leftAlone.end(), rules.alreadyLeftAlone.begin(), rules.alreadyLeftAlone.end());
    for (const DiskLeftAlone& disk : found.notTheirOwn) noteLeftAlone(rules.json, disk);
    // Must run before the unmounted partitions are added to the list below: they are printed in a
    // form of their own and would otherwise be told twice.
    for (const DiskLeftAlone& disk : result.leftAlone) noteLeftAlone(rules.json, disk);
    if (!unmounted.empty()) {
        printNote("cadclean: Windows partitions not mounted, so not cleaned (mount one read-write, then run again):");
        for (const UnmountedPartition& partition : unmounted) {
            const char* kind = fileSystemName(partition.kind);
            printNote("  " + printableText(partition.device) + " (" + kind + "): " + partition.mountCommand);
            if (rules.json)
                printJsonLine(JsonLine().add("event", "unmounted").addPath("device", partition.device)
                                  .add("file_system", kind).add("mount_command", partition.mountCommand).text());
            // Added after its own lines are out, so that the caller counts the partition among
            // what was not cleaned.
            result.leftAlone.push_back({partition.device, std::string("not mounted (") + kind + ")", partition.mountCommand});
        }
        printNote("  If ntfs-3g refuses an NTFS one as hibernated (or ntfs3 mounts it read-only), Windows was "
                  "hibernated or fast-started: start it and shut it down fully (powercfg /h off, then shutdown /s "
                  "/t 0); or, losing what it had open, mount it with ntfs-3g -o remove_hiberfile.");
    }
    result.unreadable = static_cast<std::size_t>(
        std::count_if(volumes.begin(), volumes.end(), [](const BlockVolume& volume) { return volume.unreadable; }));
    if (const std::string note = unreadableNote(result.unreadable); !note.empty()) printNote("cadclean: " + note);
    return result;
}
