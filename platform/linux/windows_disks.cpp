#include "platform/linux/windows_disks.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>

#include "platform/linux/unique_fd.h"

namespace {

constexpr std::size_t sectorSize = 512;

bool holdsAt(std::span<const unsigned char> sector, std::size_t offset, std::string_view text)
{
    return sector.size() >= offset + text.size() && std::memcmp(sector.data() + offset, text.data(), text.size()) == 0;
}

std::string readSmallFile(const std::string& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string firstLine(const std::string& path)
{
    std::string text = readSmallFile(path);
    if (const std::size_t end = text.find('\n'); end != std::string::npos) text.resize(end);
    return text;
}

bool kernelHasNtfs3()
{
    if (readSmallFile("/proc/filesystems").find("\tntfs3\n") != std::string::npos) return true;
    utsname system {};
    if (uname(&system) != 0) return false;
    // Built as a module, it is loaded by the first mount that asks for it.
    const std::string folder = std::string("/lib/modules/") + system.release + "/kernel/fs/ntfs3";
    struct stat status {};
    return stat(folder.c_str(), &status) == 0;
}

bool isKernelType(const std::string& type)
{
    return type == "ntfs3" || type == "ntfs" || type == "vfat" || type == "msdos" || type == "exfat";
}

std::optional<WindowsFileSystem> kindOfType(const std::string& type)
{
    if (type == "ntfs3" || type == "ntfs") return WindowsFileSystem::ntfs;
    if (type == "vfat" || type == "msdos") return WindowsFileSystem::fat;
    if (type == "exfat") return WindowsFileSystem::exfat;
    return std::nullopt;
}

std::string remountCommandFor(const MountedFileSystem& mount, WindowsFileSystem kind)
{
    const std::string where = shellWord(mount.mountPoint);
    const std::string what = shellWord(mount.source);
    // The old kernel NTFS driver only reads; a FUSE mount cannot be made
    // writable in place: both are mounted again.
    if (mount.type == "ntfs") return "sudo umount " + where + " && sudo mount -t ntfs-3g " + what + " " + where;
    if (!isKernelType(mount.type)) {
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

std::vector<std::string> folderEntries(const std::string& path)
{
    std::vector<std::string> names;
    DIR* folder = opendir(path.c_str());
    if (folder == nullptr) return names;
    while (const dirent* entry = readdir(folder))
        if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
    closedir(folder);
    return names;
}

bool exists(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0;
}

// A whole disk whose partitions are listed on their own, a device held by
// another (a RAID or device-mapper member), an empty one: not a volume to
// mount.
bool isMountableVolume(const std::string& name)
{
    const std::string sys = "/sys/class/block/" + name;
    if (firstLine(sys + "/size") == "0" || firstLine(sys + "/size").empty()) return false;
    if (!folderEntries(sys + "/holders").empty()) return false;
    if (!exists(sys + "/partition"))
        for (const std::string& entry : folderEntries(sys))
            if (entry.starts_with(name) && exists(sys + "/" + entry + "/partition")) return false;
    return true;
}

// The partition table's type, as udev recorded it, where udev runs.
bool isEfiSystemPartition(const std::string& deviceNumbers)
{
    const std::string record = readSmallFile("/run/udev/data/b" + deviceNumbers);
    return record.find("E:ID_PART_ENTRY_TYPE=c12a7328-f81f-11d2-ba4b-00a0c93ec93b") != std::string::npos ||
           record.find("E:ID_PART_ENTRY_TYPE=0xef\n") != std::string::npos;
}

bool isInUse(const std::string& device, const std::string& deviceNumbers,
             const std::vector<MountedFileSystem>& mounts)
{
    std::array<char, PATH_MAX> resolved {};
    for (const MountedFileSystem& mount : mounts) {
        if (std::to_string(mount.major) + ":" + std::to_string(mount.minor) == deviceNumbers) return true;
        // A FUSE mount carries its own numbers: its source names the device.
        if (mount.source == device) return true;
        if (mount.source.starts_with("/dev/") && realpath(mount.source.c_str(), resolved.data()) != nullptr &&
            device == resolved.data())
            return true;
    }
    return false;
}

} // namespace

std::optional<WindowsFileSystem> fileSystemBySignature(std::span<const unsigned char> sector)
{
    if (holdsAt(sector, 3, "NTFS    ")) return WindowsFileSystem::ntfs;
    if (holdsAt(sector, 3, "EXFAT   ")) return WindowsFileSystem::exfat;
    if (holdsAt(sector, 3, "-FVE-FS-")) return WindowsFileSystem::bitlocker;
    // A FAT boot sector ends in 55 AA and names its kind at 82 (FAT32) or 54.
    if (sector.size() < sectorSize || sector[510] != 0x55 || sector[511] != 0xAA) return std::nullopt;
    if (holdsAt(sector, 82, "FAT32   ") || holdsAt(sector, 54, "FAT16   ") || holdsAt(sector, 54, "FAT12   "))
        return WindowsFileSystem::fat;
    return std::nullopt;
}

std::optional<WindowsFileSystem> fileSystemOfDevice(const std::string& path)
{
    // Not blocking, links not followed: a FIFO or a link standing as a
    // mount's source is not read.
    const UniqueFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!fd.valid() || fstat(fd.get(), &status) != 0) return std::nullopt;
    if (!S_ISBLK(status.st_mode) && !S_ISREG(status.st_mode)) return std::nullopt;
    std::array<unsigned char, sectorSize> sector {};
    if (pread(fd.get(), sector.data(), sector.size(), 0) != static_cast<ssize_t>(sector.size())) return std::nullopt;
    return fileSystemBySignature(sector);
}

std::optional<WindowsFileSystem> signatureOfMount(const MountedFileSystem& mount)
{
    if (mount.source.starts_with("/")) {
        // /dev/disk/by-uuid/... names are links: the device is what they name.
        std::array<char, PATH_MAX> resolved {};
        const std::string device = realpath(mount.source.c_str(), resolved.data()) ? resolved.data() : mount.source;
        if (const auto kind = fileSystemOfDevice(device)) return kind;
    }
    // Without the right to read the device: ntfs-3g shows every file's NTFS
    // attributes as an extended attribute.
    std::array<char, 4> attributes {};
    if (getxattr(mount.mountPoint.c_str(), "system.ntfs_attrib_be", attributes.data(), attributes.size()) > 0)
        return WindowsFileSystem::ntfs;
    return std::nullopt;
}

MountedWindowsDisks selectWindowsDisks(
    const std::vector<MountedFileSystem>& mounts,
    const std::function<std::optional<WindowsFileSystem>(const MountedFileSystem&)>& signatureOf)
{
    MountedWindowsDisks found;
    std::vector<std::string> devicesTaken;
    for (const MountedFileSystem& mount : mounts) {
        std::optional<WindowsFileSystem> kind = kindOfType(mount.type);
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

bool isHibernated(const std::string& mountPoint)
{
    const std::string path = mountPoint + (mountPoint.ends_with('/') ? "" : "/") + "hiberfil.sys";
    const UniqueFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    std::array<char, 4> header {};
    if (!fd.valid() || read(fd.get(), header.data(), header.size()) != 4) return false;
    const std::string_view text(header.data(), header.size());
    return text == "hibr" || text == "HIBR";
}

std::vector<UnmountedPartition> unmountedWindowsPartitions(const std::vector<MountedFileSystem>& mounts)
{
    std::vector<UnmountedPartition> partitions;
    const bool ntfs3 = kernelHasNtfs3();
    for (const std::string& name : folderEntries("/sys/class/block")) {
        if (!isMountableVolume(name)) continue;
        const std::string device = "/dev/" + name;
        const std::string numbers = firstLine("/sys/class/block/" + name + "/dev");
        if (isInUse(device, numbers, mounts) || isEfiSystemPartition(numbers)) continue;
        const std::optional<WindowsFileSystem> kind = fileSystemOfDevice(device);
        if (!kind) continue;
        partitions.push_back({device, *kind, mountCommandFor(device, *kind, ntfs3)});
    }
    std::sort(partitions.begin(), partitions.end(),
              [](const UnmountedPartition& a, const UnmountedPartition& b) { return a.device < b.device; });
    return partitions;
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
