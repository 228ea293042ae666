#pragma once
// How a stop is said to the person.

#include <string_view>

// How the stop is named: "Ctrl-C", "SIGTERM", ...
const char* stopName(int signal);

// The report of a second stop signal on standard error, in one write:
// what was deleted, and the path of the last deletion when its log line
// may not be out. Safe in a signal handler (catchStopSignals).
void reportSecondStopSignal(int signal, long deleted, std::string_view notLogged);
