#pragma once
// --log FILE: what the program writes on standard output (the engine's log
// and the report), with the start and end times and the note saying which
// drive letter is which folder, appended to FILE as clamscan --log does.

#include <string>
#include <string_view>

// Opens FILE for appending, making it when missing; the reason when it
// cannot be opened, else an empty text. Nothing is written yet.
std::string openLogFile(const std::string& path);

bool logFileOpen();

// One line, a line break added. A write that fails is remembered, not
// retried: the clean goes on.
void writeLogFileLine(std::string_view text);

// The time now, as the log file's header and footer give it.
std::string logFileTimestamp();

// Why the log file is incomplete (the first failed write), or an empty text.
std::string logFileTrouble();
