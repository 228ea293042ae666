#include "ui/terminal/windows_disk_choice.h"

#include <algorithm>

namespace {

std::string remountCommandFor(const MountedFileSystem& mount, WindowsFileSystem kind)
{
    const std::string where = shellWord(mount.mountPoint);
    const std::string what = shellWord(mount.source);
    // The old kernel NTFS driver only reads; a FUSE mount cannot be made
    // writable in place: both are mounted again.
    if (mount.type == "ntfs") return "sudo umount " + where + " && sudo mount -t ntfs-3g " + what + " " + where;
    if (!fileSystemOfMountType(mount.type)) {
        if (kind == WindowsFileSystem::ntfs) return "sudo umount " + where + " && sudo ntfs-3g " + what + " " + where;
        return "sudo umount " + where + " && sudo mount -t exfat " + what + " " + where;
    }
    return "sudo mount -o remount,rw " + where;
}

const char* systemOwnMount(const std::string& mountPoint)
{
    if (mountPoint == "/") return "the running system's own root";
    if (mountPoint == "/boot/efi" || mountPoint == "/efi" || mountPoint == "/boot")
        return "the running system's own EFI partition";
    return nullptr;
}

} // namespace

MountedWindowsDisks selectWindowsDisks(
    const std::vector<MountedFileSystem>& mounts,
    const std::function<std::optional<WindowsFileSystem>(const MountedFileSystem&)>& signatureOf)
{
    MountedWindowsDisks found;
    std::vector<std::string> devicesTaken;
    for (const MountedFileSystem& mount : mounts) {
        std::optional<WindowsFileSystem> kind = fileSystemOfMountType(mount.type);
        if (!kind && (mount.type == "fuseblk" || mount.type == "fuse")) kind = signatureOf(mount);
        if (!kind || *kind == WindowsFileSystem::bitlocker) continue;
        if (const char* why = systemOwnMount(mount.mountPoint)) {
            found.leftOut.push_back({mount.mountPoint, why});
            continue;
        }
        // The same file system mounted twice is one disk.
        const std::string device =
            mount.major != 0 ? std::to_string(mount.major) + ":" + std::to_string(mount.minor) : mount.source;
        const auto taken = std::find(devicesTaken.begin(), devicesTaken.end(), device);
        if (taken != devicesTaken.end()) {
            const WindowsDisk& first = found.disks[static_cast<std::size_t>(taken - devicesTaken.begin())];
            found.leftOut.push_back({mount.mountPoint, "the same file system as " + first.mountPoint});
            continue;
        }
        WindowsDisk disk;
        disk.mountPoint = mount.mountPoint;
        disk.source = mount.source;
        disk.type = mount.type;
        disk.readOnly = hasMountOption(mount.mountOptions, "ro") || hasMountOption(mount.superOptions, "ro");
        if (disk.readOnly) disk.remountCommand = remountCommandFor(mount, *kind);
        if (*kind == WindowsFileSystem::ntfs) disk.hibernated = isHibernated(mount.mountPoint);
        found.disks.push_back(std::move(disk));
        devicesTaken.push_back(device);
    }
    return found;
}

std::string mountCommandFor(const std::string& device, WindowsFileSystem kind, bool kernelHasNtfs3)
{
    const std::string name = device.substr(device.rfind('/') + 1);
    const std::string where = shellWord("/mnt/" + name);
    const std::string what = shellWord(device);
    const std::string makeFolder = "sudo mkdir -p " + where + " && ";
    switch (kind) {
    case WindowsFileSystem::ntfs:
        return makeFolder + "sudo mount -t " + (kernelHasNtfs3 ? "ntfs3 " : "ntfs-3g ") + what + " " + where;
    case WindowsFileSystem::fat:
        return makeFolder + "sudo mount -t vfat " + what + " " + where;
    case WindowsFileSystem::exfat:
        return makeFolder + "sudo mount -t exfat " + what + " " + where;
    case WindowsFileSystem::bitlocker:
        // Unlocked with the recovery key, it is an NTFS volume of its own.
        return "sudo cryptsetup bitlkOpen " + what + " " + shellWord(name + "-unlocked") + " && " + makeFolder +
               "sudo mount " + shellWord("/dev/mapper/" + name + "-unlocked") + " " + where;
    }
    return {};
}

std::string shellWord(const std::string& text)
{
    const bool safe = !text.empty() && text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                              "0123456789/._-+:,@%=") == std::string::npos;
    if (safe) return text;
    std::string quoted = "'";
    for (const char byte : text) {
        if (byte == '\'') quoted += "'\\''";
        else quoted += byte;
    }
    return quoted + "'";
}

const char* fileSystemName(WindowsFileSystem kind)
{
    switch (kind) {
    case WindowsFileSystem::ntfs: return "NTFS";
    case WindowsFileSystem::fat: return "FAT";
    case WindowsFileSystem::exfat: return "exFAT";
    case WindowsFileSystem::bitlocker: return "BitLocker";
    }
    return "";
}
