/*
 * Mounts Windows partitions that nobody has mounted, in a mount namespace private to this process.
 * The planner turns a file system kind and the drivers present into command lines without running
 * them; the mounting loop runs them, read-only first, and for a clean goes on to the writable step
 * after looking for a hibernated Windows. The namespace must be entered before the first mount, or
 * the whole system would see the mounts. A failure that stops the run is returned as an error,
 * while one that concerns a single partition is recorded and the loop goes on.
 */
#include "ui/terminal/run_mounts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/linux/mount_open.h"
#include "platform/linux/private_mounts.h"
#include "ui/terminal/display_text.h"
#include "ui/terminal/terminal.h"

namespace {

// Set-user-ID programs and device files of a Windows disk are nothing to
// honour, and nothing on it is run.
const std::string safeOptions = "nosuid,nodev,noexec";

// "bad option\nmount failed\n" gives "mount failed". The trailing break has to go first, or rfind
// would stop at it and leave an empty text.
std::string lastLine(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    const std::size_t start = text.rfind('\n');
    return printableText(start == std::string::npos ? text : text.substr(start + 1));
}

bool mountWith(const std::vector<std::string>& command, bool fuse, const std::string& mountPoint, std::string& why)
{
    HelperResult result;
    // The two kinds succeed differently: a kernel mount command ends, and must leave the mount
    // point mounted besides exiting with 0, while a FUSE driver keeps running in the foreground
    // and so has no exit code to wait for.
    const bool mounted = fuse ? startFuseDriver(command, mountPoint, result)
                              : (result = runHelper(command)).exitCode == 0 && isMountedAt(mountPoint);
    if (mounted) return true;
    why = !result.ran ? command[0] + " could not be run" : command[0] + " refused it: " + lastLine(result.output);
    return false;
}

bool unmount(const std::string& mountPoint)
{
    // The second try, -l, detaches the mount at once even when something still keeps it busy.
    return runHelper({"umount", mountPoint}).exitCode == 0 || runHelper({"umount", "-l", mountPoint}).exitCode == 0;
}

bool hibernatedAt(const std::string& mountPoint)
{
    // The table is read anew, because this mount is younger than the one read at the start of the
    // run.
    for (const MountedFileSystem& mount : readMountTable())
        if (mount.mountPoint == mountPoint) {
            const OpenedMount root = openMountAsListed(mount);
            return root.fd.valid() && isHibernationHeader(readHeadOf(root.fd.get(), "hiberfil.sys", 4));
        }
    return false;
}

} // namespace

MountPlan mountPlanFor(const std::string& device, WindowsFileSystem kind, const std::string& mountPoint,
                       const DriversHere& drivers)
{
    MountPlan plan;
    // A kernel driver can switch a live mount to read-write, so its second command needs only the
    // mount point. A FUSE plan has a complete second command instead, and leaves remount false so
    // that the loop unmounts first.
    const auto kernel = [&](const char* type) {
        plan.readOnly = {"mount", "-t", type, "-o", "ro," + safeOptions, device, mountPoint};
        plan.writable = {"mount", "-o", "remount,rw", mountPoint};
        plan.remount = true;
    };
    switch (kind) {
    case WindowsFileSystem::ntfs:
        if (drivers.ntfs3) kernel("ntfs3");
        else if (drivers.ntfs3g) {
            plan.fuse = true;
            // no_detach keeps this driver in the foreground, as -f does for fusefat and -d for
            // mount.exfat-fuse.
            plan.readOnly = {"ntfs-3g", "-o", "ro,no_detach," + safeOptions, device, mountPoint};
            plan.writable = {"ntfs-3g", "-o", "rw,no_detach," + safeOptions, device, mountPoint};
        } else
            plan.whyNotMounted = "no NTFS driver here (apt-get install ntfs-3g)";
        break;
    case WindowsFileSystem::fat:
        if (drivers.vfat) kernel("vfat");
        else if (drivers.fusefat) {
            plan.fuse = true;
            // The writable command stays empty on purpose: a list can still use the read-only
            // mount, while a clean leaves the partition alone with the reason below.
            plan.readOnly = {"fusefat", "-f", "-o", "ro," + safeOptions, device, mountPoint};
            plan.whyNotWritable = "fusefat, the only FAT driver here, writes only as an experiment (-o rw+): "
                                  "mount it read-write on a system whose kernel has vfat";
        } else
            plan.whyNotMounted = "no FAT driver here (apt-get install fusefat)";
        break;
    case WindowsFileSystem::exfat:
        if (drivers.exfat) kernel("exfat");
        else if (drivers.exfatFuse) {
            plan.fuse = true;
            plan.readOnly = {"mount.exfat-fuse", "-d", "-o", "ro," + safeOptions, device, mountPoint};
            plan.writable = {"mount.exfat-fuse", "-d", "-o", "rw," + safeOptions, device, mountPoint};
        } else
            plan.whyNotMounted = "no exFAT driver here (apt-get install exfat-fuse)";
        break;
    case WindowsFileSystem::bitlocker:
        // Needs no look at the drivers: until it is unlocked, the file system inside can't be
        // reached by any of them.
        plan.whyNotMounted = "locked by BitLocker: unlock it with its recovery key first (cryptsetup bitlkOpen)";
        break;
    }
    return plan;
}

RunMounts mountForThisRun(bool listOnly)
{
    RunMounts run;
    if (geteuid() != 0) {
        run.error = "--mount needs root (sudo): it mounts partitions";
        return run;
    }
    // Read before the namespace is this process's own: the same mounts.
    const std::vector<MountedFileSystem> mounts = withFuseSources(readMountTable());
    const DriversHere drivers = driversHere();
    const std::vector<UnmountedPartition> partitions = unmountedWindowsPartitions(blockVolumes(), mounts, drivers);
    // Nothing to mount is no error: the folder stays empty and the namespace is not entered.
    if (partitions.empty()) return run;
    if (const int error = enterPrivateMountNamespace(); error != 0) {
        run.error = std::string("--mount: no mount namespace of its own: ") + std::strerror(error);
        return run;
    }
    // The reason for a failure is written straight into run.error and gets its prefix below. On
    // success the field is cleared, since the caller takes any text in it as a refusal of the
    // whole run.
    run.folder = makePrivateMountFolder(run.error);
    if (run.folder.empty()) {
        run.error = "--mount: no folder for the mounts: " + run.error;
        return run;
    }
    run.error.clear();
    printNote("cadclean: mounted for this run only, seen by no other process and gone when it ends:");
    for (const UnmountedPartition& partition : partitions) {
        // /dev/sdb1 gives sdb1, mounted at the run's folder plus /sdb1. Without a slash, npos + 1
        // wraps to 0 and the whole name is kept.
        const std::string name = partition.device.substr(partition.device.rfind('/') + 1);
        const std::string mountPoint = run.folder + "/" + name;
        const MountPlan plan = mountPlanFor(partition.device, partition.kind, mountPoint, drivers);
        // Only records the reason; each use must be followed by continue, or the partition would
        // still be announced as mounted.
        const auto leave = [&](const std::string& why) {
            run.leftAlone.push_back({partition.device, why, partition.mountCommand});
        };
        if (!plan.whyNotMounted.empty()) {
            leave(plan.whyNotMounted);
            continue;
        }
        if (mkdir(mountPoint.c_str(), 0700) != 0) {
            leave(std::string("no mount point for it: ") + std::strerror(errno));
            continue;
        }
        std::string why;
        if (!mountWith(plan.readOnly, plan.fuse, mountPoint, why)) {
            leave("not mounted: " + why);
            continue;
        }
        std::string how = "read-only";
        if (!listOnly) {
            // Made writable only when nothing says a write is unsafe.
            if (hibernatedAt(mountPoint)) {
                how = "read-only: its Windows is hibernated";
            } else if (plan.writable.empty()) {
                // A clean has no use for a mount it can't write to, so the read-only one is taken
                // away again.
                unmount(mountPoint);
                leave(plan.whyNotWritable);
                continue;
            } else if (plan.remount) {
                if (runHelper(plan.writable).exitCode == 0) how = "read-write";
                else {
                    unmount(mountPoint);
                    leave("its driver would not make it writable (an unclean or fast-started NTFS?)");
                    continue;
                }
            } else {
                // The read-only driver must let go of the device and the mount point before a
                // second one is started on both.
                unmount(mountPoint);
                if (!mountWith(plan.writable, plan.fuse, mountPoint, why)) {
                    leave("not mounted read-write: " + why);
                    continue;
                }
                how = "read-write";
            }
        }
        printNote("  " + printableText(partition.device) + " (" + fileSystemName(partition.kind) + ") at " +
                  printableText(mountPoint) + ", " + how + ", with " + plan.readOnly[0]);
    }
    return run;
}
