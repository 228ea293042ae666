#pragma once
// Ctrl-C, SIGTERM and SIGHUP are the stop button: the first asks the scan
// to stop at its next stop test, a second ends the program at once, after
// the caller's report of how many files were deleted. A standard output
// that can no longer be written (a pipe whose reader has gone) is a stop
// too.

#include <signal.h>

#include <cstddef>
#include <string>
#include <string_view>

// Before anything is changed: a stop signal writes `message` to standard
// error and ends the program at once, with 128 + the signal's number.
// SIGPIPE is ignored from here on: a closed pipe is seen as EPIPE.
void endOnStopSignal(const char* message);

// What a second stop signal reports before the program ends: called in the
// signal handler, so it may make only calls safe there. `notLogged` is the
// path of the last deletion, as noted, when its log line may not be out;
// else empty.
using SecondStopReport = void (*)(int signal, long deleted, std::string_view notLogged);

// From here on a stop signal is noted for the next stop test; a listing or
// open blocked in the kernel is interrupted rather than restarted, so that
// the stop is seen at once. A second one calls `report` and ends the
// program with 128 + its number.
void catchStopSignals(SecondStopReport report);

// A stop asked from inside the program: SIGPIPE when standard output could
// not be written. The first stop asked is the one reported.
void askToStop(int signal);

// The signal that asked for a stop, or 0.
int stopSignal();

// The exit code for a program ended by a stop signal: 128 + its number.
int exitCodeForSignal(int signal);

// Deletions, as a second signal reports them. A deletion is noted as soon
// as it is made, with its path as shown; once a line of the log is out,
// every deletion noted before it has its line.
void noteFileDeleted(std::string shownPath);
void noteLogWritten();

// The deletions noted so far.
long filesDeletedSoFar();

// The path of a deletion whose log line could not be written, or "".
std::string deletionNotLogged();

// While one lives, the stop signals wait: a deletion and its note are made
// together, or not at all, as far as a second signal can tell.
class StopSignalsHeld {
public:
    StopSignalsHeld();
    ~StopSignalsHeld();
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

private:
    sigset_t before_;
};

// The stop signals, for a thread that must never receive them.
sigset_t stopSignalSet();

// A stop signal taken by another thread (sigtimedwait) while the main
// thread is held in the kernel, where its handler cannot run: the same as
// the handler, a first asks to stop, a second ends the program at once;
// also before catchStopSignals, where a first taken by the main thread's
// handler ends it at once.
void takeStopSignal(int signal);
