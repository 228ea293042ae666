#pragma once
// Ctrl-C, SIGTERM and SIGHUP are the stop button: the first asks the scan
// to stop at its next stop test, a second ends the program at once.

// Before anything is changed: a stop signal writes `message` to standard
// error and ends the program at once, with 128 + the signal's number.
void endOnStopSignal(const char* message);

// From here on a stop signal is noted for the next stop test; a listing or
// open blocked in the kernel is interrupted rather than restarted, so that
// the stop is seen at once.
void catchStopSignals();

// The signal that asked for a stop, or 0.
int stopSignal();

// The exit code for a program ended by a stop signal: 128 + its number.
int exitCodeForSignal(int signal);
