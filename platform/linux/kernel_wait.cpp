#include "platform/linux/kernel_wait.h"

#include <signal.h>

#include <mutex>

#include "platform/linux/stop_signals.h"

namespace {

struct Waits {
    std::mutex lock;
    char drive = 0;
    std::string below;
    bool waiting = false;
    unsigned long number = 0;
    std::chrono::steady_clock::time_point since;
};

Waits& waits()
{
    static Waits state;
    return state;
}

// A stop signal sent to the process while the main thread is held in the
// kernel: taken here, where it is blocked, since the main thread's handler
// runs only once the kernel lets it go.
void takePendingStopSignal()
{
    const sigset_t stops = stopSignalSet();
    const timespec now {};
    siginfo_t info {};
    if (const int signal = sigtimedwait(&stops, &info, &now); signal > 0) takeStopSignal(signal);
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
    state.since = std::chrono::steady_clock::now();
}

KernelWait::KernelWait(std::string_view path) : KernelWait(0, path) {}

KernelWait::~KernelWait()
{
    Waits& state = waits();
    const std::scoped_lock lock(state.lock);
    state.waiting = false;
}

std::optional<MarkedKernelWait> markedKernelWaitTakingStop()
{
    Waits& state = waits();
    const std::scoped_lock lock(state.lock);
    if (!state.waiting) return std::nullopt;
    takePendingStopSignal();
    return MarkedKernelWait {state.drive, state.below, state.number, state.since};
}
