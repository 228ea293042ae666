#include "platform/linux/kernel_wait.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/linux/display_text.h"
#include "platform/linux/drive_path.h"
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

// mountinfo writes a space, tab, line break and backslash as \ooo.
std::string unescapedMountField(std::string_view field)
{
    std::string text;
    for (std::size_t at = 0; at < field.size(); ++at) {
        if (field[at] == '\\' && at + 3 < field.size()) {
            const std::string digits(field.substr(at + 1, 3));
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                text += static_cast<char>(std::stoi(digits, nullptr, 8));
                at += 3;
                continue;
            }
        }
        text += field[at];
    }
    return text;
}

bool pathIsBelow(std::string_view path, std::string_view mountPoint)
{
    if (mountPoint == "/") return true;
    return path.starts_with(mountPoint) && (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

std::string stopNote(const std::string& path, long seconds, const MountOf& mount)
{
    const long deleted = filesDeletedSoFar();
    std::string note = "cadclean: the stop waits on " + printableText(path) + ", which the kernel has held for " +
                       std::to_string(seconds) + " s";
    const bool fuse = mount.type == "fuse" || mount.type == "fuseblk" || mount.type.starts_with("fuse.");
    if (fuse) note += " (a FUSE file system, " + mount.type + ", whose program does not answer)";
    note += ". " + std::to_string(deleted) + (deleted == 1 ? " file" : " files") + " deleted so far";
    if (const std::string lost = deletionNotLogged(); !lost.empty())
        note += ", the line of the last one not written: " + lost;
    else if (deleted > 0)
        note += ", each with its line in the log";
    note += ". A second Ctrl-C ends cadclean at once, if the kernel lets it go; if it does not, free the mount: umount -l " +
            printableText(mount.mountPoint);
    if (fuse)
        note += ", or as root: echo 1 > /sys/fs/fuse/connections/" + std::to_string(mount.deviceMinor) + "/abort";
    return note;
}

std::string readMountTable()
{
    std::ifstream file("/proc/self/mountinfo");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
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

void watch(const std::stop_token& stop, const std::string& top)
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
        const std::string path = joinBelow(top, state.below, "");
        const long seconds = wholeSeconds(now - state.since);
        const bool explain = stopSeen && state.number != explained && now - std::max(*stopSeen, state.since) >= unansweredStop;
        if (explain) explained = state.number;
        // The terminal is written without holding the waits: the main
        // thread may be writing and about to mark a wait.
        lock.unlock();
        showWaitInProgress("waiting " + std::to_string(seconds) + " s on ", printableText(path));
        if (explain) printNote(stopNote(path, seconds, mountHolding(path, readMountTable())));
        lock.lock();
    }
}

} // namespace

KernelWait::KernelWait(std::string_view below)
{
    Waits& state = waits();
    const std::scoped_lock lock(state.lock);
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

KernelWaitWatcher::KernelWaitWatcher(std::string top)
{
    // The new thread starts with the stop signals blocked, so that they
    // always reach the main thread, whose wait they interrupt.
    const sigset_t blocked = stopSignalSet();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &blocked, &before);
    thread_ = std::jthread([top = std::move(top)](const std::stop_token& stop) { watch(stop, top); });
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

KernelWaitWatcher::~KernelWaitWatcher()
{
    thread_.request_stop();
}

MountOf mountHolding(std::string_view path, std::string_view mountTable)
{
    MountOf found;
    std::size_t foundLength = 0;
    std::istringstream lines{std::string(mountTable)};
    for (std::string line; std::getline(lines, line);) {
        // id parent major:minor root mount-point options [optional...] - type source super-options
        std::istringstream fields(line);
        std::vector<std::string> parts;
        for (std::string part; fields >> part;) parts.push_back(part);
        const auto separator = std::find(parts.begin(), parts.end(), "-");
        if (parts.size() < 5 || separator == parts.end() || separator + 1 == parts.end()) continue;
        const std::string mountPoint = unescapedMountField(parts[4]);
        // The last mount on the longest matching point is the one seen there.
        if (!pathIsBelow(path, mountPoint) || mountPoint.size() < foundLength) continue;
        foundLength = mountPoint.size();
        found.mountPoint = mountPoint;
        found.type = unescapedMountField(*(separator + 1));
        const std::size_t colon = parts[2].find(':');
        found.deviceMinor = colon == std::string::npos ? 0 : static_cast<unsigned>(std::stoul(parts[2].substr(colon + 1)));
    }
    return found;
}
