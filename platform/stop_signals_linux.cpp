/*
 * Records the first stop signal in a flag for stopSignal to report, and lets a second one end the
 * program.
 */
#include "platform/stop_signals_linux.h"

#include <signal.h>

#include <initializer_list>

namespace {

volatile sig_atomic_t receivedSignal = 0;

void onStopSignal(int signal)
{
    if (receivedSignal != 0) {
        // Asked twice: nothing more is waited for.
        ::signal(signal, SIG_DFL);
        // The signal is blocked while its handler runs, so the default action strikes on return.
        raise(signal);
        return;
    }
    receivedSignal = signal;
}

} // namespace

void catchStopSignals()
{
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

int stopSignal()
{
    return receivedSignal;
}

int exitCodeForSignal(int signal)
{
    return 128 + signal;
}
