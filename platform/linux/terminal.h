#pragma once
// The Linux program's window is the terminal: the log goes to standard
// output line by line, the counters and the folder being read make one
// progress line on standard error when it is a terminal, and the stop
// button is Ctrl-C.

#include <functional>
#include <string_view>

struct TerminalSettings {
    bool showLog = true;                // the engine's log lines on standard output
    bool listing = false;               // files are found, not deleted: the progress line says so
    std::function<void()> onStopAsked;  // run once, inside the event pump, after a stop signal
    // Standard output carries JSON lines alone (--json): the program's own
    // lines go to standard error, the engine's log only to `copyLine`.
    bool jsonOnStandardOutput = false;
    // Every line of the log and of the program's own report, as it is
    // written (--log FILE).
    std::function<void(std::string_view)> copyLine;
};

void setUpTerminal(TerminalSettings settings);

// Ends a log line left open and takes the progress line away.
void finishTerminalOutput();

// A line of the program's own on standard output, or standard error.
void printLine(std::string_view text);
void printNote(std::string_view text);

// One JSON line on standard output.
void printJsonLine(std::string_view json);
