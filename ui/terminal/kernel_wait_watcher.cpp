/*
 * Runs a thread that looks every 250 ms at the wait the main thread has marked, and reports one
 * that lasts. The constructor starts the thread and the destructor ends it. In between, watch
 * shows the wait on the progress line from 3 s on, and prints one longer note when a stop has
 * stayed unanswered. The thread has its own tops, moved into it, so it shares no map with its
 * creator.
 */
#include "ui/terminal/kernel_wait_watcher.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>

#include "platform/folder_drives/drive_path.h"
#include "platform/linux/kernel_wait.h"
#include "platform/linux/mount_table.h"
#include "platform/linux/stop_signals.h"
#include "ui/terminal/display_text.h"
#include "ui/terminal/terminal.h"

namespace {

using Clock = std::chrono::steady_clock;

// A wait this long shows on the progress line.
constexpr auto longWait = std::chrono::seconds(3);
// A stop unanswered this long is explained on standard error.
constexpr auto unansweredStop = std::chrono::seconds(2);
constexpr auto watchInterval = std::chrono::milliseconds(250);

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
    // The minor device number of a FUSE mount names its folder under connections.
    if (fuse)
        note += ", or as root: echo 1 > /sys/fs/fuse/connections/" + std::to_string(mount.minor) + "/abort";
    return note;
}

void watch(const std::stop_token& stop, const std::map<char, std::string>& tops)
{
    // Guards no data: the condition variable needs a held lock to sleep on.
    std::mutex lock;
    std::condition_variable_any wake;
    unsigned long explained = 0;
    std::optional<Clock::time_point> stopSeen;
    std::unique_lock held(lock);
    while (!stop.stop_requested()) {
        // The predicate never holds, so the sleep ends after the interval or, at once, when the
        // token is stopped.
        wake.wait_for(held, stop, watchInterval, [] { return false; });
        if (stop.stop_requested()) break;
        const std::optional<MarkedKernelWait> wait = markedKernelWaitTakingStop();
        const Clock::time_point now = Clock::now();
        if (stopSignal() != 0 && !stopSeen) stopSeen = now;
        if (!wait || now - wait->since < longWait) continue;
        const auto top = tops.find(wait->drive);
        // Drive 0 marks a wait whose below is already the whole path.
        const std::string path = wait->drive == 0 ? wait->below
                                 : joinBelow(top == tops.end() ? std::string() : top->second, wait->below, "");
        const long seconds = wholeSeconds(now - wait->since);
        // Counted from the later of stop and wait. A stop seen at 10 s in a wait since 5 s is
        // explained from 12 s; a wait begun at 5 s, after the stop, from 8 s, since the 3 s test
        // above comes first. The number keeps the same wait from being explained again each round.
        const bool explain = stopSeen && wait->number != explained && now - std::max(*stopSeen, wait->since) >= unansweredStop;
        if (explain) explained = wait->number;
        showWaitInProgress("waiting " + std::to_string(seconds) + " s on ", printableText(path));
        if (explain) printNote(stopNote(path, seconds, mountHolding(path, readMountTable()).value_or(MountedFileSystem {})));
    }
}

} // namespace

KernelWaitWatcher::KernelWaitWatcher(std::map<char, std::string> tops)
{
    // The new thread starts with the stop signals blocked, so that they
    // always reach the main thread, whose wait they interrupt.
    const sigset_t blocked = stopSignalSet();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &blocked, &before);
    thread_ = std::jthread([tops = std::move(tops)](const std::stop_token& stop) { watch(stop, tops); });
    // The new thread has inherited the blocked mask by now; the caller gets its own back.
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

KernelWaitWatcher::~KernelWaitWatcher()
{
    // Wakes the sleep in watch; the destructor of thread_ then joins, waiting for a round under
    // way.
    thread_.request_stop();
}
