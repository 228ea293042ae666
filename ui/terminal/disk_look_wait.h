#pragma once
// A look at a disk before the run (its root opened, its hiberfil.sys read,
// its kind asked) that the kernel may hold for long: a FUSE file system
// whose program does not answer, a failing disk. While one lasts, a
// watcher thread, which takes the stop signals, says after a few seconds
// on standard error which disk the program waits on; a stop signal then
// ends the program at once, nothing having been changed. The kernel lets a
// wait go when the program ends, unless the FUSE program has already read
// the request it hangs on (then only the abort or the unmount frees it).

#include <string>
#include <thread>

class DiskLookWait {
public:
    // `shownPath`: the disk's mount point as printed.
    explicit DiskLookWait(std::string shownPath);
    ~DiskLookWait();
    DiskLookWait(const DiskLookWait&) = delete;
    DiskLookWait& operator=(const DiskLookWait&) = delete;

private:
    std::jthread thread_;
};
