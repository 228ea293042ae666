#pragma once
// --log FILE: what the program writes on standard output (the engine's log
// and the report), with the start and end times and the note saying which
// drive letter is which folder, appended to FILE as clamscan --log does.

#include <string>
#include <string_view>
#include <vector>

// Root may be told to log in a folder a stranger can write, so the file is
// reached as logrotate and sudo's I/O log reach theirs: folder by folder
// from / (or the working folder), no symbolic link followed on the way or
// at the end; an existing file is taken only when it is a regular file
// with one name, owned by the user running the clean; a missing one is made
// afresh (O_EXCL, mode 0600). A file inside one of `topFolders` (the
// folders being cleaned) is refused too: the clean could delete it.

// Whether FILE could be opened, without making it or changing anything:
// the reason when not, else an empty text. Asked before the question, so
// that a refusal comes before anything changes.
std::string checkLogFile(const std::string& path, const std::vector<int>& topFolders);

// Opens FILE for appending, making it when missing, with the checks above
// made again; the reason when it cannot be opened, else an empty text.
// Nothing is written yet.
std::string openLogFile(const std::string& path, const std::vector<int>& topFolders);

bool logFileOpen();

// One line, a line break added. A write that fails is remembered, not
// retried: the clean goes on.
void writeLogFileLine(std::string_view text);

// The time now, as the log file's header and footer give it.
std::string logFileTimestamp();

// Why the log file is incomplete (the first failed write), or an empty text.
std::string logFileTrouble();
