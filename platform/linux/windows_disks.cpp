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
    for (const std::string& name : folderEntries("/sys/class/block")) {
        if (!isMountableVolume(name)) continue;
        const std::string device = "/dev/" + name;
        const std::string numbers = firstLine("/sys/class/block/" + name + "/dev");
        if (isInUse(device, numbers, mounts) || isEfiSystemPartition(numbers)) continue;
        const std::optional<WindowsFileSystem> kind = fileSystemOfDevice(device);
        if (!kind) continue;
        partitions.push_back({device, *kind});
    }
    std::sort(partitions.begin(), partitions.end(),
              [](const UnmountedPartition& a, const UnmountedPartition& b) { return a.device < b.device; });
    return partitions;
}

std::optional<WindowsFileSystem> fileSystemOfMountType(const std::string& type)
{
    if (type == "ntfs3" || type == "ntfs") return WindowsFileSystem::ntfs;
    if (type == "vfat" || type == "msdos") return WindowsFileSystem::fat;
    if (type == "exfat") return WindowsFileSystem::exfat;
    return std::nullopt;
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
