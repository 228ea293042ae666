#include "ui/terminal/disk_look_wait.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/linux/stop_signals.h"
#include "ui/terminal/terminal.h"

namespace {

// A look this long is said on standard error.
constexpr auto longLook = std::chrono::seconds(3);

void watch(const std::stop_token& stop, const std::string& shownPath)
{
    std::mutex lock;
    std::condition_variable_any wake;
    {
        std::unique_lock held(lock);
        wake.wait_for(held, stop, longLook, [] { return false; });
    }
    if (stop.stop_requested()) return;
    printNote("cadclean: waiting on " + shownPath +
              ", whose file system does not answer (a FUSE program that hangs, a failing disk); Ctrl-C ends "
              "cadclean, nothing changed");
    const sigset_t stops = stopSignalSet();
    while (!stop.stop_requested()) {
        constexpr timespec interval {0, 250'000'000};
        siginfo_t info {};
        if (const int signal = sigtimedwait(&stops, &info, &interval); signal > 0) {
            printNote("\ncadclean: stopped while waiting on " + shownPath + "; nothing was changed");
            _exit(exitCodeForSignal(signal));
        }
    }
}

} // namespace

DiskLookWait::DiskLookWait(std::string shownPath)
{
    // The watcher starts with the stop signals blocked: they go to the main
    // thread, whose wait they interrupt, and stay pending for the watcher
    // while the kernel holds it.
    const sigset_t blocked = stopSignalSet();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &blocked, &before);
    thread_ = std::jthread([path = std::move(shownPath)](const std::stop_token& stop) { watch(stop, path); });
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

DiskLookWait::~DiskLookWait()
{
    thread_.request_stop();
}
