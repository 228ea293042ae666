#pragma once
// Mounts made for this run only. The process moves into a mount namespace
// of its own, every mount in it private, so that what it mounts appears in
// no other process's table; when the process ends, however it ends, the
// namespace goes and its mounts with it. A FUSE driver is started in the
// foreground as a child that the kernel kills when this process ends
// (PR_SET_PDEATHSIG), so that it neither outlives the run nor keeps the
// namespace alive. The system's own mount and FUSE helpers do the mounting.

#include <string>
#include <vector>

// Moves this process into a mount namespace of its own (unshare
// CLONE_NEWNS) and makes every mount in it private (MS_REC | MS_PRIVATE on
// /): 0, or the errno of the call that failed. Before any thread starts.
int enterPrivateMountNamespace();

// A folder for this run's mount points: a new folder of /run (else /tmp)
// with a tmpfs of this namespace's on it, so that what is made in it is
// seen by no one else. Empty when it cannot be made; `error` says why.
std::string makePrivateMountFolder(std::string& error);

// Removes the folder made above once its tmpfs is gone (at the end of a
// run that ends normally; after a SIGKILL an empty folder stays).
void removePrivateMountFolder(const std::string& folder);

struct HelperResult {
    bool ran = false;      // it could be started
    int exitCode = -1;     // its exit code (-1: ended by a signal, or still running)
    std::string output;    // what it wrote on standard error and output, its last lines
};

// Runs a mount helper (`mount`, ...) to its end; nothing on the terminal.
HelperResult runHelper(const std::vector<std::string>& argv);

// Starts a FUSE driver that stays in the foreground, as a child that dies
// with this process, and waits until a mount appears at `mountPoint` in
// this namespace's table (true) or the driver ends (false, with its exit
// code and output).
bool startFuseDriver(const std::vector<std::string>& argv, const std::string& mountPoint, HelperResult& result);

// True when `mountPoint` is a mount point in this namespace's table.
bool isMountedAt(const std::string& mountPoint);
