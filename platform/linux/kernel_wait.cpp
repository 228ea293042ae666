#include "platform/linux/kernel_wait.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>

#include "platform/linux/display_text.h"
#include "platform/linux/drive_path.h"
#include "platform/linux/mount_table.h"
#include "platform/linux/stop_signals.h"
#include "platform/linux/terminal.h"

namespace {

using Clock = std::chrono::steady_clock;

// A wait this long shows on the progress line.
constexpr auto longWait = std::chrono::seconds(3);
// A stop unanswered this long is explained on standard error.
constexpr auto unansweredStop = std::chrono::seconds(2);
constexpr auto watchInterval = std::chrono::milliseconds(250);

struct Waits {
    std::mutex lock;
    std::condition_variable_any wake;
    char drive = 0;
    std::string below;
    bool waiting = false;
    unsigned long number = 0;  // of the wait, so that each is explained once
    Clock::time_point since;
};

Waits& waits()
{
    static Waits state;
    return state;
}

long wholeSeconds(Clock::duration duration)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(duration).count());
}

std::string stopNote(const std::string& path, long seconds, const MountedFileSystem& mount)
{
    const long deleted = filesDeletedSoFar();
    std::string note = "cadclean: the stop waits on " + printableText(path) + ", which the kernel has held for " +
                       std::to_string(seconds) + " s";
    const bool fuse = isFuseType(mount.type);
    if (fuse) note += " (a FUSE file system, " + mount.type + ", whose program does not answer)";
    note += ". " + std::to_string(deleted) + (deleted == 1 ? " file" : " files") + " deleted so far";
    if (const std::string lost = deletionNotLogged(); !lost.empty())
        note += ", the line of the last one not written: " + lost;
    else if (deleted > 0)
        note += ", each with its line in the log";
    note += ". A second Ctrl-C ends cadclean at once, if the kernel lets it go; if it does not, free the mount: umount -l " +
            printableText(mount.mountPoint);
    if (fuse)
        note += ", or as root: echo 1 > /sys/fs/fuse/connections/" + std::to_string(mount.minor) + "/abort";
    return note;
}

// A stop signal sent to the process while the main thread is held in the
// kernel: taken here, where it is blocked, since the main thread's handler
// runs only once the kernel lets it go. Taken only while the wait is marked,
// so that a second signal never ends the program between a deletion and
// its note.
void takePendingStopSignal()
{
    const sigset_t stops = stopSignalSet();
    const timespec now {};
    siginfo_t info {};
    if (const int signal = sigtimedwait(&stops, &info, &now); signal > 0) takeStopSignal(signal);
}

void watch(const std::stop_token& stop, const std::map<char, std::string>& tops)
{
    Waits& state = waits();
    unsigned long explained = 0;
    std::optional<Clock::time_point> stopSeen;
    std::unique_lock lock(state.lock);
    while (!stop.stop_requested()) {
        state.wake.wait_for(lock, stop, watchInterval, [] { return false; });
        if (stop.stop_requested()) break;
        if (state.waiting) takePendingStopSignal();
        const Clock::time_point now = Clock::now();
        if (stopSignal() != 0 && !stopSeen) stopSeen = now;
        if (!state.waiting || now - state.since < longWait) continue;
        const auto top = tops.find(state.drive);
        const std::string path = joinBelow(top == tops.end() ? std::string() : top->second, state.below, "");
        const long seconds = wholeSeconds(now - state.since);
        const bool explain = stopSeen && state.number != explained && now - std::max(*stopSeen, state.since) >= unansweredStop;
        if (explain) explained = state.number;
        // The terminal is written without holding the waits: the main
        // thread may be writing and about to mark a wait.
        lock.unlock();
        showWaitInProgress("waiting " + std::to_string(seconds) + " s on ", printableText(path));
        if (explain) printNote(stopNote(path, seconds, mountHolding(path, readMountTable()).value_or(MountedFileSystem {})));
        lock.lock();
    }
}

} // namespace

KernelWait::KernelWait(char drive, std::string_view below)
{
    Waits& state = waits();
    const std::scoped_lock lock(state.lock);
    state.drive = drive;
    state.below.assign(below);
    state.waiting = true;
    ++state.number;
    state.since = Clock::now();
}

KernelWait::~KernelWait()
{
    Waits& state = waits();
    const std::scoped_lock lock(state.lock);
    state.waiting = false;
}

KernelWaitWatcher::KernelWaitWatcher(std::map<char, std::string> tops)
{
    // The new thread starts with the stop signals blocked, so that they
    // always reach the main thread, whose wait they interrupt.
    const sigset_t blocked = stopSignalSet();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &blocked, &before);
    thread_ = std::jthread([tops = std::move(tops)](const std::stop_token& stop) { watch(stop, tops); });
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

KernelWaitWatcher::~KernelWaitWatcher()
{
    thread_.request_stop();
}
