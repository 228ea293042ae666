#include "platform/linux/stop_signals.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

#include <initializer_list>

namespace {

volatile sig_atomic_t receivedSignal = 0;
const char* messageAtStop = "";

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
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

void onStopSignal(int signal)
{
    if (receivedSignal != 0) {
        // Asked twice: nothing more is waited for.
        ::signal(signal, SIG_DFL);
        raise(signal);
        return;
    }
    receivedSignal = signal;
}

} // namespace

void endOnStopSignal(const char* message)
{
    messageAtStop = message;
    handleStopSignals(endAtOnce);
}

void catchStopSignals()
{
    handleStopSignals(onStopSignal);
}

int stopSignal()
{
    return receivedSignal;
}

int exitCodeForSignal(int signal)
{
    return 128 + signal;
}
