/*
 * Sorts the mount table into disks to clean, mounts left alone with a reason, and mounts that are
 * no disk of their own, and writes the shell commands that would mount or remount a disk.
 * selectWindowsDisks puts each mount through a chain of checks, and the first that applies
 * decides. unmountedWindowsPartitions starts from the block volumes instead and drops those a
 * mount uses. Both take their commands from mountWith, which picks a driver by what is present.
 * The commands are only text for the person: nothing is mounted here.
 */
#include "ui/terminal/windows_disk_choice.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <map>

#include "ui/terminal/display_text.h"
#include "ui/terminal/shell_word.h"

namespace {

// Goes by the type name alone. A FUSE type gives nullopt here, and the caller then asks for its
// signature.
std::optional<WindowsFileSystem> kindOfType(const std::string& type)
{
    if (type == "ntfs3" || type == "ntfs") return WindowsFileSystem::ntfs;
    if (type == "vfat" || type == "msdos") return WindowsFileSystem::fat;
    if (type == "exfat") return WindowsFileSystem::exfat;
    return std::nullopt;
}

bool isAtOrBelow(const std::string& path, const std::string& folder)
{
    // The added slash keeps /mnt/ab from counting as below /mnt/a. The root needs its own case,
    // since "/" with a slash added would be "//", which starts no ordinary path.
    return folder == "/" || path == folder || path.starts_with(folder + "/");
}

// Null when the mount is not the system's own. Only these exact mount points count: a disk on
// /boot/efi/old goes on to the other checks.
const char* systemOwnMount(const std::string& mountPoint)
{
    if (mountPoint == "/") return "the running system's own root";
    if (mountPoint == "/boot/efi" || mountPoint == "/efi" || mountPoint == "/boot")
        return "the running system's own EFI partition";
    return nullptr;
}

// The way to mount `what` on `where` read-write, or to get the driver.
std::string mountWith(WindowsFileSystem kind, const DriversHere& drivers, const std::string& what,
                      const std::string& where)
{
    // `what` and `where` go into the command as they are, so callers pass them through shellWord
    // first. A kernel driver is preferred, then the FUSE program, then the package that brings it:
    // with neither NTFS driver, /dev/sdb2 gives "sudo apt-get install ntfs-3g && sudo ntfs-3g
    // /dev/sdb2 /mnt/sdb2".
    switch (kind) {
    case WindowsFileSystem::ntfs:
        if (drivers.ntfs3) return "sudo mount -t ntfs3 " + what + " " + where;
        return std::string(drivers.ntfs3g ? "" : "sudo apt-get install ntfs-3g && ") + "sudo ntfs-3g " + what + " " +
               where;
    case WindowsFileSystem::fat:
        if (drivers.vfat) return "sudo mount -t vfat " + what + " " + where;
        return std::string(drivers.fusefat ? "" : "sudo apt-get install fusefat && ") + "sudo fusefat -o rw+ " + what +
               " " + where;
    case WindowsFileSystem::exfat:
        if (drivers.exfat) return "sudo mount -t exfat " + what + " " + where;
        return std::string(drivers.exfatFuse ? "" : "sudo apt-get install exfat-fuse && ") +
               "sudo mount -t exfat-fuse " + what + " " + where;
    // A locked volume has no mount command of its own: mountCommandFor unlocks it first and then
    // asks for the NTFS one.
    case WindowsFileSystem::bitlocker:
        break;
    }
    return {};
}

std::string remountCommandFor(const MountedFileSystem& mount, WindowsFileSystem kind, const DriversHere& drivers)
{
    const std::string where = shellWord(mount.mountPoint);
    // The old kernel NTFS driver only reads; a FUSE mount cannot be made
    // writable in place: both are mounted again.
    if (mount.type == "ntfs" || isFuseType(mount.type))
        return "sudo umount " + where + " && " + mountWith(kind, drivers, shellWord(mount.source), where);
    return "sudo mount -o remount,rw " + where;
}

// True when `mount` lies on `below` (on it, or on a mount on it, ...).
bool liesOn(const MountedFileSystem& mount, const MountedFileSystem& below,
            const std::map<std::uint64_t, const MountedFileSystem*>& byId)
{
    // Climbs from parent to parent by mount id. The climb ends at a mount whose parent is not in
    // the table or is itself, and the step limit ends it even if the ids formed a ring.
    std::uint64_t id = mount.parentId;
    for (std::size_t steps = 0; steps < byId.size(); ++steps) {
        if (id == below.id) return true;
        const auto parent = byId.find(id);
        if (parent == byId.end() || parent->second->parentId == id) return false;
        id = parent->second->parentId;
    }
    return false;
}

// A later mount at `mount`'s mount point or above it, that `mount` does not
// lie on, covers it: its path leads there, not to `mount`.
const MountedFileSystem* hiddenBy(std::size_t index, const std::vector<MountedFileSystem>& mounts,
                                  const std::map<std::uint64_t, const MountedFileSystem*>& byId)
{
    const MountedFileSystem& mount = mounts[index];
    // With a disk on /mnt/d and a later mount on /mnt, the disk's path is below /mnt but its chain
    // of parents does not pass through the later mount, so the disk is hidden. Where the chain
    // does pass through it, the disk was put on top and stays reachable.
    for (std::size_t later = index + 1; later < mounts.size(); ++later)
        if (isAtOrBelow(mount.mountPoint, mounts[later].mountPoint) && !liesOn(mount, mounts[later], byId))
            return &mounts[later];
    return nullptr;
}

bool usesVolume(const MountedFileSystem& mount, const BlockVolume& volume)
{
    // Numbers are compared as text, "8:18" for example.
    if (std::to_string(mount.major) + ":" + std::to_string(mount.minor) == volume.numbers) return true;
    // A FUSE mount carries its own numbers: its source names the device.
    if (mount.source == volume.device) return true;
    std::array<char, PATH_MAX> resolved {};
    // A source may be a link, such as one under /dev/disk/by-uuid, so it is resolved before it is
    // compared. Sources outside /dev/ are not resolved: a bare name would be looked up in the
    // working directory.
    return mount.source.starts_with("/dev/") && realpath(mount.source.c_str(), resolved.data()) != nullptr &&
           volume.device == resolved.data();
}

} // namespace

MountedWindowsDisks selectWindowsDisks(
    const std::vector<MountedFileSystem>& mounts,
    const std::function<std::optional<WindowsFileSystem>(const MountedFileSystem&)>& signatureOf,
    const DriversHere& drivers)
{
    // Holds pointers into `mounts`, which must not change while this map or a result of hiddenBy
    // is in use.
    std::map<std::uint64_t, const MountedFileSystem*> byId;
    for (const MountedFileSystem& mount : mounts) byId[mount.id] = &mount;
    MountedWindowsDisks found;
    std::vector<std::string> devicesTaken;
    for (std::size_t index = 0; index < mounts.size(); ++index) {
        const MountedFileSystem& mount = mounts[index];
        std::optional<WindowsFileSystem> kind = kindOfType(mount.type);
        if (!kind && isFuseType(mount.type)) kind = signatureOf(mount);
        // A mount whose signature is BitLocker's is passed over without an entry in any of the
        // lists.
        if (!kind || *kind == WindowsFileSystem::bitlocker) continue;
        if (const char* why = systemOwnMount(mount.mountPoint)) {
            found.notTheirOwn.push_back({mount.mountPoint, why, ""});
            continue;
        }
        if (const std::optional<std::uint64_t> owner = fuseOwner(mount); owner && *owner != 0) {
            found.leftAlone.push_back(
                {mount.mountPoint,
                 "a FUSE file system mounted by uid " + std::to_string(*owner) +
                     ", not by root: what it shows is that user's program's to say, so it is not taken for a "
                     "Windows disk",
                 "to clean the disk, unmount it (as that user: fusermount3 -u " + shellWord(mount.mountPoint) +
                     ") and mount it as root: " + mountWith(*kind, drivers, shellWord(mount.source),
                                                            shellWord(mount.mountPoint))});
            continue;
        }
        // Asked before the device is noted as taken: a hidden mount must not claim its device, or
        // a second, reachable mount of the same file system would be dropped as its duplicate.
        if (const MountedFileSystem* over = hiddenBy(index, mounts, byId)) {
            found.leftAlone.push_back({mount.mountPoint,
                                       "another mount hides it (" + printableText(over->type) + " on " + printableText(over->mountPoint) + ")",
                                       "unmount what hides it (sudo umount " + shellWord(over->mountPoint) +
                                           "), or mount the disk elsewhere, then run again"});
            continue;
        }
        // The same file system mounted twice is one disk.
        const std::string device =
            mount.major != 0 ? std::to_string(mount.major) + ":" + std::to_string(mount.minor) : mount.source;
        // The key is "8:18" for a mount with a device number of its own. Major 0 means it has
        // none, as with many FUSE mounts, and the source, /dev/sdb2 say, stands in.
        const auto taken = std::find(devicesTaken.begin(), devicesTaken.end(), device);
        if (taken != devicesTaken.end()) {
            // `disks` and `devicesTaken` grow together, one entry each per accepted mount, so a
            // position in one is the same position in the other. A push to one alone would name
            // the wrong disk here.
            const WindowsDisk& first = found.disks[static_cast<std::size_t>(taken - devicesTaken.begin())];
            found.notTheirOwn.push_back({mount.mountPoint, "the same file system as " + first.mount.mountPoint, ""});
            continue;
        }
        WindowsDisk disk;
        disk.mount = mount;
        disk.kind = *kind;
        // The mount alone can be read-only, or the file system under it: either is enough to stop
        // deletions.
        disk.readOnly = hasMountOption(mount.mountOptions, "ro") || hasMountOption(mount.superOptions, "ro");
        if (disk.readOnly) disk.remountCommand = remountCommandFor(mount, *kind, drivers);
        found.disks.push_back(std::move(disk));
        devicesTaken.push_back(device);
    }
    return found;
}

std::vector<UnmountedPartition> unmountedWindowsPartitions(const std::vector<BlockVolume>& volumes,
                                                           const std::vector<MountedFileSystem>& mounts,
                                                           const DriversHere& drivers)
{
    std::vector<UnmountedPartition> partitions;
    for (const BlockVolume& volume : volumes) {
        // A volume without a known role is kept; only a role known to be other than data drops it.
        if (!volume.kind || (volume.role && *volume.role != PartitionRole::data)) continue;
        if (std::any_of(mounts.begin(), mounts.end(), [&](const MountedFileSystem& mount) { return usesVolume(mount, volume); }))
            continue;
        partitions.push_back({volume.device, *volume.kind, mountCommandFor(volume.device, *volume.kind, drivers)});
    }
    return partitions;
}

std::string mountCommandFor(const std::string& device, WindowsFileSystem kind, const DriversHere& drivers)
{
    // /dev/sdb2 gives sdb2. Without a slash rfind gives npos, and npos + 1 wraps to 0, so the
    // whole name is kept.
    const std::string name = device.substr(device.rfind('/') + 1);
    const std::string where = shellWord("/mnt/" + name);
    const std::string what = shellWord(device);
    const std::string makeFolder = "sudo mkdir -p " + where + " && ";
    if (kind == WindowsFileSystem::bitlocker) {
        // Unlocked with the recovery key, it is an NTFS volume of its own.
        return "sudo cryptsetup bitlkOpen " + what + " " + shellWord(name + "-unlocked") + " && " + makeFolder +
               mountWith(WindowsFileSystem::ntfs, drivers, shellWord("/dev/mapper/" + name + "-unlocked"), where);
    }
    return makeFolder + mountWith(kind, drivers, what, where);
}
