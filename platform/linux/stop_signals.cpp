#include "platform/linux/stop_signals.h"

#include <sys/uio.h>
#include <unistd.h>

#include <array>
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

// Digits of a count, written without the C library's formatting.
std::string_view decimal(long number, std::array<char, 24>& digits)
{
    std::size_t start = digits.size();
    do {
        digits[--start] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0 && start > 0);
    return {digits.data() + start, digits.size() - start};
}

void endOnSecondSignal(int signal)
{
    // Only calls that are safe in a signal handler, and one write, so that
    // the report is never cut by another thread's line.
    std::array<char, 24> digits {};
    const long deleted = deletedCount;
    const std::string_view count = decimal(deleted, digits);
    const char* by = stopName(signal);
    const bool withPath = notLoggedShown != 0;
    std::array<iovec, 8> parts {};
    std::size_t used = 0;
    const auto add = [&](const char* text, std::size_t length) {
        parts[used++] = {const_cast<char*>(text), length};
    };
    const auto addText = [&](const char* text) { add(text, std::strlen(text)); };
    addText("\ncadclean: ended at once by a second ");
    addText(by);
    addText(": ");
    add(count.data(), count.size());
    addText(deleted == 1 ? " file deleted" : " files deleted");
    if (withPath) {
        addText(", the last of them perhaps without its line in the log: ");
        add(notLoggedPath.data(), notLoggedPath.size());
        addText("\n");
    } else {
        addText(deleted == 0 ? "\n" : ", each with its line in the log\n");
    }
    const ssize_t written = writev(STDERR_FILENO, parts.data(), static_cast<int>(used));
    static_cast<void>(written);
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

void catchStopSignals()
{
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

const char* stopName(int signal)
{
    switch (signal) {
    case SIGINT: return "Ctrl-C";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGPIPE: return "a closed standard output";
    default: return "a signal";
    }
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
