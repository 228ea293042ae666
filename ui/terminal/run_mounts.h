#pragma once
// --mount: the Windows partitions no one has mounted are mounted for this
// run only, in the process's own mount namespace (platform/linux/
// private_mounts.h), then taken as the mounted ones are. Never read-write
// where it is unsafe: each is first mounted read-only; a clean makes it
// writable only when its Windows is not hibernated and its driver takes it
// read-write (ntfs-3g and ntfs3 refuse a fast-started or unclean NTFS);
// otherwise it stays read-only for --list, or is left alone, with why.

#include <string>
#include <vector>

#include "platform/linux/windows_disks.h"
#include "ui/terminal/windows_disk_choice.h"

// How one partition is mounted with the drivers here: the command that
// mounts it read-only, and the one that makes it writable (empty, with
// `whyNotWritable`, where no driver here writes it safely). A FUSE
// driver's commands keep it in the foreground.
struct MountPlan {
    std::vector<std::string> readOnly;
    std::vector<std::string> writable;
    bool fuse = false;                 // the commands start a FUSE driver
    bool remount = false;              // writable is a remount of the read-only mount
    std::string whyNotWritable;
    std::string whyNotMounted;         // no driver here at all
};
MountPlan mountPlanFor(const std::string& device, WindowsFileSystem kind, const std::string& mountPoint,
                       const DriversHere& drivers);

struct RunMounts {
    std::string error;   // why nothing could be mounted (exit code 2)
    std::string folder;  // where this run's mounts are
    std::vector<DiskLeftAlone> leftAlone;  // partitions not mounted, or not writable for a clean, with why
};

// Mounts every Windows partition not mounted; says on standard error what
// was mounted where, and how.
RunMounts mountForThisRun(bool listOnly);
