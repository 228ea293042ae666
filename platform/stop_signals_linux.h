#pragma once
// Ctrl-C, SIGTERM and SIGHUP are the stop button: the first asks the scan
// to stop at its next stop test, a second ends the program at once.

// Installs the handlers; a listing or open blocked in the kernel is
// interrupted rather than restarted, so that a stop is seen at once.
void catchStopSignals();

// The signal that asked for a stop, or 0.
int stopSignal();

// The exit code for a program ended by a stop signal: 128 + its number.
int exitCodeForSignal(int signal);
