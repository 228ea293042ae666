/*
 * Finds Windows volumes and tells their kind from the first sector, starting either from the block
 * devices or from a mount. blockVolumes filters the names under /sys/class/block and hands each
 * device path to fileSystemOfDevice, which reads 512 bytes for fileSystemBySignature to match.
 * signatureOfMount shares that read and falls back on an extended attribute; passing the mounts
 * through withFuseSources beforehand gives it paths to read where the mount table names none.
 * Nothing is kept between calls, and a system file that cannot be read counts as an empty one.
 */
#include "platform/linux/windows_disks.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/linux/unique_fd.h"

namespace {

constexpr std::size_t sectorSize = 512;

// The length test comes first, so a short sector is a plain mismatch and memcmp never reads past
// its end.
bool holdsAt(std::span<const unsigned char> sector, std::size_t offset, std::string_view text)
{
    return sector.size() >= offset + text.size() && std::memcmp(sector.data() + offset, text.data(), text.size()) == 0;
}

// Read to the end of the stream, not by file size, because files under /proc report size 0. A file
// that cannot be opened gives an empty text.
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

bool exists(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0;
}

// Names come in readdir's order, which is not sorted. A folder that cannot be opened looks the
// same as an empty one.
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

// A whole disk whose partitions are listed on their own, a device held by
// another (a RAID or device-mapper member), an empty one: not a volume to
// mount.
bool isMountableVolume(const std::string& name)
{
    const std::string sys = "/sys/class/block/" + name;
    if (firstLine(sys + "/size") == "0" || firstLine(sys + "/size").empty()) return false;
    if (!folderEntries(sys + "/holders").empty()) return false;
    // A partition has a "partition" file of its own and skips this test. For sdb, the subfolder
    // sdb1 holds such a file, so sdb is refused and sdb1 is listed in its place.
    if (!exists(sys + "/partition"))
        for (const std::string& entry : folderEntries(sys))
            if (entry.starts_with(name) && exists(sys + "/" + entry + "/partition")) return false;
    return true;
}

// The partition table's type, as udev recorded it, where udev runs.
std::optional<PartitionRole> roleByUdev(const std::string& deviceNumbers)
{
    // udev names its records by device number: "8:18" is read from /run/udev/data/b8:18.
    const std::string record = readSmallFile("/run/udev/data/b" + deviceNumbers);
    const auto has = [&](std::string_view line) { return record.find(line) != std::string::npos; };
    // The short MBR codes are matched with their line end, since a bare search would also accept a
    // longer value that begins alike.
    if (has("E:ID_PART_ENTRY_TYPE=c12a7328-f81f-11d2-ba4b-00a0c93ec93b") || has("E:ID_PART_ENTRY_TYPE=0xef\n"))
        return PartitionRole::efiSystem;
    if (has("E:ID_PART_ENTRY_TYPE=e3c9e316-0b5c-4db8-817d-f92df00215ae")) return PartitionRole::microsoftReserved;
    if (has("E:ID_PART_ENTRY_TYPE=de94bba4-06d1-4d40-a16a-bfd50179d6ac") || has("E:ID_PART_ENTRY_TYPE=0x27\n"))
        return PartitionRole::windowsRecovery;
    return std::nullopt;
}

bool kernelHas(const std::string& type)
{
    // Each line ends with a tab and the name, so the tab and the line end around it match whole
    // names: looking for "ntfs" does not find "ntfs3".
    if (readSmallFile("/proc/filesystems").find("\t" + type + "\n") != std::string::npos) return true;
    utsname system {};
    if (uname(&system) != 0) return false;
    // Built as a module, it is loaded by the first mount that asks for it.
    const std::string modules = readSmallFile(std::string("/lib/modules/") + system.release + "/modules.dep");
    const std::string file = "/" + type + ".ko";
    // modules.dep also names a module among the dependencies of others, where a space or line end
    // follows an uncompressed name. Such a hit is passed over and the search goes on.
    for (std::size_t at = modules.find(file); at != std::string::npos; at = modules.find(file, at + 1)) {
        const char after = at + file.size() < modules.size() ? modules[at + file.size()] : ':';
        if (after == ':' || after == '.') return true;  // vfat.ko: or vfat.ko.xz:
    }
    return false;
}

bool installed(const char* program)
{
    for (const char* folder : {"/usr/sbin/", "/usr/bin/", "/sbin/", "/bin/"})
        if (access((std::string(folder) + program).c_str(), X_OK) == 0) return true;
    return false;
}

} // namespace

// The three names at byte 3 are tested before the length, so 11 bytes are enough to recognise
// them; FAT needs the full 512.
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

std::optional<WindowsFileSystem> fileSystemOfDevice(const std::string& path, int* error)
{
    // Not blocking, links not followed: a FIFO or a link standing as a
    // mount's source is not read.
    const UniqueFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    // errno is taken before another call can change it. *error is written on a failed open alone,
    // so the caller sets it to 0 first.
    if (!fd.valid() && error != nullptr) *error = errno;
    struct stat status {};
    if (!fd.valid() || fstat(fd.get(), &status) != 0) return std::nullopt;
    // The type is asked of the open descriptor, not of the path, so it is the type of the very
    // file read below.
    if (!S_ISBLK(status.st_mode) && !S_ISREG(status.st_mode)) return std::nullopt;
    std::array<unsigned char, sectorSize> sector {};
    // A short read counts as no kind: an image under 512 bytes is not recognised.
    if (pread(fd.get(), sector.data(), sector.size(), 0) != static_cast<ssize_t>(sector.size())) return std::nullopt;
    return fileSystemBySignature(sector);
}

std::optional<WindowsFileSystem> signatureOfMount(const MountedFileSystem& mount)
{
    if (mount.source.starts_with("/")) {
        // /dev/disk/by-uuid/... names are links: the device is what they name.
        std::array<char, PATH_MAX> resolved {};
        // fileSystemOfDevice refuses links, so they are resolved here. If that fails, the source
        // is tried as it stands.
        const std::string device = realpath(mount.source.c_str(), resolved.data()) ? resolved.data() : mount.source;
        if (const auto kind = fileSystemOfDevice(device)) return kind;
    }
    // Without the right to read the device: ntfs-3g shows every file's NTFS
    // attributes as an extended attribute. Only root's own FUSE program is
    // asked: a user's would answer what that user wants.
    if (fuseOwner(mount).value_or(0) != 0) return std::nullopt;
    std::array<char, 4> attributes {};
    // Presence is the whole answer; the value is not looked at. A mount for which fuseOwner gives
    // no owner gets this far too, because a missing owner counts as 0 above.
    if (lgetxattr(mount.mountPoint.c_str(), "system.ntfs_attrib_be", attributes.data(), attributes.size()) > 0)
        return WindowsFileSystem::ntfs;
    return std::nullopt;
}

std::vector<MountedFileSystem> withFuseSources(std::vector<MountedFileSystem> mounts)
{
    const auto unnamed = [](const MountedFileSystem& mount) {
        // Here a missing owner counts as 1, not root's, the reverse of signatureOfMount: a source
        // is replaced only where root is known to own the mount.
        return isFuseType(mount.type) && !mount.source.starts_with("/") && fuseOwner(mount).value_or(1) == 0;
    };
    // Walking /proc is costly, so it is left out when no mount lacks a source.
    if (std::none_of(mounts.begin(), mounts.end(), unnamed)) return mounts;
    for (const std::string& entry : folderEntries("/proc")) {
        if (entry.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string process = "/proc/" + entry;
        struct stat owner {};
        // Any user can start a program with any arguments, so other users' processes are not
        // believed. One that has ended since the listing fails stat and is skipped too.
        if (stat(process.c_str(), &owner) != 0 || owner.st_uid != 0) continue;
        const std::string commandLine = readSmallFile(process + "/cmdline");
        std::vector<std::string> arguments;
        for (std::size_t start = 0; start < commandLine.size();) {
            // Arguments are separated by zero bytes: "ntfs-3g\0/dev/sdb2\0/mnt\0" gives three. A
            // last one without its zero byte is still kept.
            const std::size_t end = commandLine.find('\0', start);
            arguments.push_back(commandLine.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        std::array<char, PATH_MAX> cwd {};
        // Relative arguments are resolved against the process's own working folder, not this
        // program's. readlink adds no terminator, hence the explicit length.
        const ssize_t length = readlink((process + "/cwd").c_str(), cwd.data(), cwd.size() - 1);
        const std::string folder = length > 0 ? std::string(cwd.data(), static_cast<std::size_t>(length)) : "/";
        const auto absolute = [&](const std::string& path) { return path.starts_with("/") ? path : folder + "/" + path; };
        for (MountedFileSystem& mount : mounts) {
            if (!unnamed(mount)) continue;
            std::array<char, PATH_MAX> resolved {};
            const auto isPoint = [&](const std::string& argument) {
                return realpath(absolute(argument).c_str(), resolved.data()) != nullptr && mount.mountPoint == resolved.data();
            };
            // The search skips the program's own name. With no arguments at all, as for a kernel
            // thread, begin equals end and the mount is passed over before begin() + 1 is formed
            // below.
            const auto point = std::find_if(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end(), isPoint);
            if (point == arguments.end()) continue;
            // The volume is the argument before the mount point, a device or an image.
            for (auto argument = arguments.begin() + 1; argument < point; ++argument) {
                struct stat status {};
                const std::string path = absolute(*argument);
                if (argument->starts_with("-") || lstat(path.c_str(), &status) != 0) continue;
                // A later match overwrites an earlier one, so the argument nearest the mount point
                // wins. The new source starts with "/", so later processes no longer touch this
                // mount. lstat leaves links out.
                if (S_ISBLK(status.st_mode) || S_ISREG(status.st_mode)) mount.source = path;
            }
        }
    }
    return mounts;
}

bool isHibernationHeader(std::string_view head)
{
    // substr shortens itself to what is there, so fewer than four bytes, or none, give false.
    return head.substr(0, 4) == "hibr" || head.substr(0, 4) == "HIBR";
}

std::vector<BlockVolume> blockVolumes()
{
    std::vector<BlockVolume> volumes;
    for (const std::string& name : folderEntries("/sys/class/block")) {
        if (!isMountableVolume(name)) continue;
        BlockVolume volume;
        volume.device = "/dev/" + name;
        volume.numbers = firstLine("/sys/class/block/" + name + "/dev");
        int error = 0;
        volume.kind = fileSystemOfDevice(volume.device, &error);
        // Other failures to open, such as a drive without a medium, leave this false and the kind
        // unset.
        volume.unreadable = error == EACCES || error == EPERM;
        volume.role = roleByUdev(volume.numbers);
        // The disk's own table is consulted only when udev gave no role and the first sector
        // showed a known kind.
        if (!volume.role && volume.kind) volume.role = partitionRoleOfDevice(name);
        volumes.push_back(std::move(volume));
    }
    // Plain text order: /dev/sda10 comes before /dev/sda2.
    std::sort(volumes.begin(), volumes.end(),
              [](const BlockVolume& a, const BlockVolume& b) { return a.device < b.device; });
    return volumes;
}

DriversHere driversHere()
{
    DriversHere drivers;
    drivers.ntfs3 = kernelHas("ntfs3");
    drivers.vfat = kernelHas("vfat");
    drivers.exfat = kernelHas("exfat");
    drivers.ntfs3g = installed("ntfs-3g");
    drivers.fusefat = installed("fusefat");
    drivers.exfatFuse = installed("mount.exfat-fuse");
    return drivers;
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
