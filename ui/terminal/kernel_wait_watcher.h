#pragma once
// While the kernel holds the main thread in a marked wait (a FUSE file
// system whose program does not answer, a failing disk), a watcher thread,
// which takes no stop signal, says which folder the program waits on and
// for how long: on the progress line after a few seconds, and, once a stop
// has waited unanswered, on standard error with what frees the folder. A
// stop signal that comes during such a wait is taken by the watcher, since
// the main thread's handler cannot run until the kernel lets it go: a
// second one ends the program at once, which the kernel honours in every
// wait it can end (a FUSE request its program has not read yet, a wait
// that takes fatal signals).

#include <map>
#include <string>
#include <thread>

// The watcher, for as long as the object lives. `tops` holds each drive's
// folder as the kernel resolved it, to name the folder waited on and find
// its mount.
class KernelWaitWatcher {
public:
    explicit KernelWaitWatcher(std::map<char, std::string> tops);
    ~KernelWaitWatcher();
    KernelWaitWatcher(const KernelWaitWatcher&) = delete;
    KernelWaitWatcher& operator=(const KernelWaitWatcher&) = delete;

private:
    std::jthread thread_;
};
