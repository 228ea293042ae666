#include "ui/terminal/windows_disk_folders.h"

#include "platform/linux/mount_table.h"
#include "platform/linux/windows_disks.h"
#include "ui/terminal/display_text.h"
#include "ui/terminal/json_line.h"
#include "ui/terminal/terminal.h"
#include "ui/terminal/windows_disk_choice.h"

namespace {

const char hibernatedWhy[] =
    "Windows on it was hibernated or shut down with fast start-up (its hiberfil.sys says so): when it starts "
    "it writes back its own picture of the disk, so a change made now may be lost or damage the disk";

std::string hibernatedWhatToDo(const WindowsDisk& disk)
{
    const std::string where = shellWord(disk.mountPoint);
    return "start that Windows and shut it down fully (fast start-up off: powercfg /h off, then shutdown /s /t 0), "
           "then run again; or, losing what that Windows had open, mount it with its hibernation removed: "
           "sudo umount " + where + " && sudo ntfs-3g -o remove_hiberfile " + shellWord(disk.source) + " " + where;
}

void noteNotCleaned(bool json, const std::string& path, const std::string& why, const std::string& whatToDo)
{
    printNote("  " + printableText(path) + ": not cleaned: " + why + (whatToDo.empty() ? "" : "; " + whatToDo));
    if (json)
        printJsonLine(JsonLine().add("event", "not_cleaned").addPath("path", path).add("reason", why)
                          .add("what_to_do", whatToDo).text());
}

bool isBelow(const std::string& path, const std::string& folder)
{
    return folder == "/" || path.starts_with(folder + "/");
}

} // namespace

std::vector<std::string> windowsDiskFolders(bool listOnly, bool oneFileSystem, bool json)
{
    const std::vector<MountedFileSystem> mounts = readMountTable();
    const MountedWindowsDisks found = selectWindowsDisks(mounts, signatureOfMount);
    std::vector<std::string> folders;
    printNote("cadclean: Windows disks mounted on this machine: " + std::to_string(found.disks.size()));
    for (const WindowsDisk& disk : found.disks) {
        std::string outer;
        for (const std::string& folder : folders)
            if (isBelow(disk.mountPoint, folder)) outer = folder;
        if (!outer.empty() && !oneFileSystem) {
            noteNotCleaned(json, disk.mountPoint, "it is mounted inside " + outer + ", whose clean goes through it", "");
            continue;
        }
        if (disk.hibernated && !listOnly) {
            noteNotCleaned(json, disk.mountPoint, hibernatedWhy, hibernatedWhatToDo(disk));
            continue;
        }
        std::string line = "  " + printableText(disk.mountPoint) + " (" + printableText(disk.type) + " on " +
                           printableText(disk.source) + ")";
        if (disk.readOnly)
            line += ", mounted read-only: nothing on it can be deleted; to make it writable: " +
                    printableText(disk.remountCommand);
        if (disk.hibernated) line += "; " + std::string(hibernatedWhy) + "; " + hibernatedWhatToDo(disk);
        printNote(line);
        folders.push_back(disk.mountPoint);
    }
    for (const LeftOutMount& mount : found.leftOut) noteNotCleaned(json, mount.mountPoint, mount.why, "");

    const std::vector<UnmountedPartition> unmounted = unmountedWindowsPartitions(mounts);
    if (!unmounted.empty()) {
        printNote("cadclean: Windows partitions not mounted, so not cleaned (mount one read-write, then run again):");
        const bool ntfs3 = kernelHasNtfs3();
        for (const UnmountedPartition& partition : unmounted) {
            const std::string mountCommand = mountCommandFor(partition.device, partition.kind, ntfs3);
            printNote("  " + partition.device + " (" + fileSystemName(partition.kind) + "): " + mountCommand);
            if (json)
                printJsonLine(JsonLine().add("event", "unmounted").add("device", partition.device)
                                  .add("file_system", fileSystemName(partition.kind))
                                  .add("mount_command", mountCommand).text());
        }
        printNote("  If ntfs-3g refuses an NTFS one as hibernated (or ntfs3 mounts it read-only), Windows was "
                  "hibernated or fast-started: start it and shut it down fully (powercfg /h off, then shutdown /s "
                  "/t 0); or, losing what it had open, mount it with ntfs-3g -o remove_hiberfile.");
    }
    return folders;
}
