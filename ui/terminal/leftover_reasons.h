#pragma once
// Why a file bearing an infection name is still there, or a folder was not
// searched, and what a person can do about it.

#include <string>

#include "platform/linux/folder_drive.h"

struct LeftoverReason {
    std::string why;
    std::string whatToDo;
};

// A deletion refused with this error (errno).
LeftoverReason reasonFileStays(int error, bool runningAsRoot);

// A folder that could not be opened or read to its end.
LeftoverReason reasonFolderUnread(int error, bool runningAsRoot);

// A folder met in a listing and not searched for another reason than an
// error of its own (NotSearched::unreadable goes to reasonFolderUnread).
LeftoverReason reasonFolderSkipped(NotSearched why);
