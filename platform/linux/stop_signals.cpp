#include "platform/linux/stop_signals.h"

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <initializer_list>
#include <mutex>

namespace {

constexpr std::initializer_list<int> stopSignals = {SIGINT, SIGTERM, SIGHUP};

// Written by the handler on the main thread and by the kernel-wait
// watcher, read by both: atomics, which are lock-free and so safe in a
// handler too.
std::atomic<int> receivedSignal = 0;
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<long>::is_always_lock_free);
const char* messageAtStop = "";
SecondStopReport reportOfSecond = nullptr;

// What a second signal reports, kept so that the handler reads it safely:
// the main thread changes the path only while `notLoggedShown` is 0, and
// under `notLoggedLock`, which the watcher holds while it reads the path
// (a handler, on the main thread, never takes the lock).
std::atomic<long> deletedCount = 0;
std::atomic<int> notLoggedShown = 0;
std::string notLoggedPath;
std::mutex notLoggedLock;

void endAtOnce(int signal)
{
    // Only calls that are safe in a signal handler.
    const ssize_t written = write(STDERR_FILENO, messageAtStop, std::strlen(messageAtStop));
    static_cast<void>(written);
    _exit(128 + signal);
}

void handleStopSignals(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (const int signal : stopSignals) sigaction(signal, &action, nullptr);
}

void endOnSecondSignal(int signal)
{
    // Before the scan (the watcher took both while the disks were found):
    // nothing was changed.
    if (reportOfSecond == nullptr) endAtOnce(signal);
    if (reportOfSecond != nullptr)
        reportOfSecond(signal, deletedCount, notLoggedShown != 0 ? std::string_view(notLoggedPath) : std::string_view());
    _exit(128 + signal);
}

void onStopSignal(int signal)
{
    int none = 0;
    if (!receivedSignal.compare_exchange_strong(none, signal)) endOnSecondSignal(signal);
}

} // namespace

void endOnStopSignal(const char* message)
{
    messageAtStop = message;
    handleStopSignals(endAtOnce);
    ::signal(SIGPIPE, SIG_IGN);
}

void catchStopSignals(SecondStopReport report)
{
    reportOfSecond = report;
    handleStopSignals(onStopSignal);
}

void askToStop(int signal)
{
    int none = 0;
    receivedSignal.compare_exchange_strong(none, signal);
}

int stopSignal()
{
    return receivedSignal;
}

int exitCodeForSignal(int signal)
{
    return 128 + signal;
}

void noteFileDeleted(std::string shownPath)
{
    notLoggedShown = 0;
    {
        const std::scoped_lock lock(notLoggedLock);
        notLoggedPath = std::move(shownPath);
    }
    ++deletedCount;
    notLoggedShown = 1;
}

void noteLogWritten()
{
    notLoggedShown = 0;
}

long filesDeletedSoFar()
{
    return deletedCount;
}

std::string deletionNotLogged()
{
    const std::scoped_lock lock(notLoggedLock);
    return notLoggedShown != 0 ? notLoggedPath : std::string();
}

StopSignalsHeld::StopSignalsHeld()
{
    const sigset_t held = stopSignalSet();
    pthread_sigmask(SIG_BLOCK, &held, &before_);
}

StopSignalsHeld::~StopSignalsHeld()
{
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

sigset_t stopSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : stopSignals) sigaddset(&set, signal);
    return set;
}

void takeStopSignal(int signal)
{
    const std::scoped_lock lock(notLoggedLock);
    onStopSignal(signal);
}
