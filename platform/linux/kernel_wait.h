#pragma once
// A listing or an open that the kernel may hold for long: a FUSE file
// system whose program does not answer, a failing disk. While one lasts it
// is marked, so that a watcher on another thread can say which folder the
// program waits on, and take a stop signal the main thread's handler cannot
// run for until the kernel lets it go.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// Marks the main thread's wait: on one folder below a drive's folder, or on
// a path of the machine (a mount, a device, while the Windows disks are
// found). Anything the kernel may hold for long is wrapped in one:
//     const KernelWait wait(mountPoint);
//     statfs(mountPoint.c_str(), &status);
class KernelWait {
public:
    KernelWait(char drive, std::string_view below);
    explicit KernelWait(std::string_view path);
    ~KernelWait();
    KernelWait(const KernelWait&) = delete;
    KernelWait& operator=(const KernelWait&) = delete;
};

struct MarkedKernelWait {
    char drive = 0;     // 0: `below` is a path of the machine
    std::string below;
    unsigned long number = 0;  // of the wait, counted from the start: each one once
    std::chrono::steady_clock::time_point since;
};

// The wait marked now, or nothing. A stop signal pending while one is
// marked is taken here (the watcher's thread blocks them), while the wait
// is held marked: a second signal then never ends the program between a
// deletion and its note.
std::optional<MarkedKernelWait> markedKernelWaitTakingStop();
