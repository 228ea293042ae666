#pragma once
// Why a file bearing an infection name is still there, or a folder was not
// searched, and what a person can do about it.

#include <string>

struct LeftoverReason {
    std::string why;
    std::string whatToDo;
};

// A deletion refused with this error (errno).
LeftoverReason reasonFileStays(int error, bool runningAsRoot);

// A folder that could not be opened or read to its end.
LeftoverReason reasonFolderUnread(int error, bool runningAsRoot);
