#pragma once
// The Linux program's window is the terminal: the log goes to standard
// output line by line, each line flushed as it is made; the counters and
// the folder being read make one progress line on standard error when it
// is a terminal; the stop button is Ctrl-C. Standard output that cannot be
// written (a pipe whose reader has gone) asks the scan to stop.
//
// Every function here may be called from the watcher thread as well as
// from the main thread: their writes never interleave.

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

// Takes the progress line away.
void finishTerminalOutput();

// A line of the program's own on standard output, or standard error.
void printLine(std::string_view text);
void printNote(std::string_view text);

// One JSON line on standard output.
void printJsonLine(std::string_view json);

// Bytes as they are, then a NUL, on standard output (for --null); to
// `copyLine` as a printed line.
void printNullTerminated(std::string_view bytes);

// How the progress line is drawn on standard error: not at all (not a
// terminal, TERM unset or dumb), by carriage return and spaces (a terminal
// this program does not know), or erasing to the end of the line with the
// ANSI sequence every VT100-like terminal takes.
enum class ProgressStyle { none, spaces, eraseToEnd };
ProgressStyle progressStyleFor(bool isTerminal, const char* term);

// The progress line with `waiting` and the folder waited on in place of
// the folder being read: the watcher's, while the main thread waits in the
// kernel. Both are printable text; the folder is cut first.
void showWaitInProgress(std::string_view waiting, std::string_view folder);
