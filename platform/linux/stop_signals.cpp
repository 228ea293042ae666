#include "platform/linux/stop_signals.h"

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <initializer_list>

namespace {

constexpr std::initializer_list<int> stopSignals = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t receivedSignal = 0;
const char* messageAtStop = "";
SecondStopReport reportOfSecond = nullptr;

// What a second signal reports, kept so that the handler reads it safely:
// the main thread, the only one that takes the signals, changes the path
// only while `notLoggedShown` is 0.
volatile sig_atomic_t deletedCount = 0;
volatile sig_atomic_t notLoggedShown = 0;
std::string notLoggedPath;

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
    if (reportOfSecond != nullptr)
        reportOfSecond(signal, deletedCount, notLoggedShown != 0 ? std::string_view(notLoggedPath) : std::string_view());
    _exit(128 + signal);
}

void onStopSignal(int signal)
{
    if (receivedSignal != 0) endOnSecondSignal(signal);
    receivedSignal = signal;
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
    if (receivedSignal == 0) receivedSignal = signal;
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
    std::atomic_signal_fence(std::memory_order_seq_cst);
    notLoggedPath = std::move(shownPath);
    deletedCount = deletedCount + 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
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
    onStopSignal(signal);
}
