#pragma once
// The mounts this process sees, as the kernel lists them in
// /proc/self/mountinfo.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct MountedFileSystem {
    std::uint64_t id = 0;     // the mount's id, as statx gives it (STATX_MNT_ID)
    std::uint64_t parentId = 0; // the id of the mount it lies on (its own for the namespace's root)
    unsigned major = 0;       // the device's numbers (0:N for FUSE and other device-less mounts)
    unsigned minor = 0;       // a FUSE mount's number in /sys/fs/fuse/connections
    std::string root;         // the folder of the file system mounted there ("/", or a bind's "/a/sub")
    std::string mountPoint;   // unescaped: the bytes of the path
    std::string mountOptions; // of this mount ("rw,relatime")
    std::string type;         // "ntfs3", "fuseblk", "vfat", ...
    std::string source;       // "/dev/sdb2", or what the mount was given
    std::string superOptions; // of the file system ("rw,uid=0,...")
};

// The kernel writes a space, tab, newline and backslash in a path as an
// octal escape (\040, \011, \012, \134); every other byte stands as it is.
std::string unescapeMountField(std::string_view field);

// One entry per well-formed line; a line that does not have the fields of
// the format is left out.
std::vector<MountedFileSystem> parseMountInfo(std::string_view text);

// The mounts of this process now; empty when /proc is not there.
std::vector<MountedFileSystem> readMountTable();

// The mount that holds `path` (absolute, as the kernel resolved it): of the
// mounts whose point is `path` or a folder above it, the last on the longest
// point, which is the one seen there. Found without touching the mount
// itself, which may be one whose program does not answer.
std::optional<MountedFileSystem> mountHolding(std::string_view path, const std::vector<MountedFileSystem>& mounts);

// True when one of the comma-separated options is `option` ("ro").
bool hasMountOption(std::string_view options, std::string_view option);

// The value of the option `name` ("user_id" in "rw,user_id=1000"), if given.
std::optional<std::string_view> mountOptionValue(std::string_view options, std::string_view name);

// A FUSE mount: "fuse", "fuseblk" or "fuse.NAME" (the name its program gave).
bool isFuseType(std::string_view type);

// The user whose FUSE program serves the mount (its user_id option), the
// one person who decides what it answers; nothing for another kind.
std::optional<std::uint64_t> fuseOwner(const MountedFileSystem& mount);
