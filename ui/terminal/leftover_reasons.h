#pragma once
// Why a file bearing an infection name is still there, or a folder was not
// searched, and what a person can do about it: from the kernel's error and
// its own answers about the file and the folder, with the command to type
// where there is one.

#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/folder_drives/folder_drive.h"
#include "platform/linux/refusal_facts.h"

struct LeftoverReason {
    std::string why;
    std::string whatToDo;
};

struct Refusal {
    int error = 0;       // errno of the deletion or of the opening or reading
    RefusalFacts facts;  // what the kernel said of the file and its folder
    std::string top;     // the top folder's path: commands name real paths
    uid_t user = 0;      // the effective user of the clean
};

// A file `name` in facts.folderBelow that could not be deleted (error 0: it
// was deleted, yet is there again).
LeftoverReason reasonFileStays(const Refusal& refusal, std::string_view name);

// The folder `below` that could not be opened or read to its end.
LeftoverReason reasonFolderUnread(const Refusal& refusal, std::string_view below);

// A folder met in a listing and not searched for another reason than an
// error of its own (NotSearched::unreadable goes to reasonFolderUnread).
LeftoverReason reasonFolderSkipped(NotSearched why);
