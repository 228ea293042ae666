#pragma once
// The drives the Linux program lets the engine see: each a folder opened
// once, shown as a drive letter of its own. Every folder below it is opened
// relative to it, under the kernel's containment; every deletion is relative
// to its parent folder's descriptor.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/beneath_open.h"
#include "platform/linux/unique_fd.h"

struct FileOutcome {
    char drive = 0;     // the drive's letter
    std::string below;  // the folder below the drive's folder, "a/b"
    std::string name;   // the file's own Linux name
    int error = 0;      // 0: deleted (or, listing only, found); else why it stays
};

// Why a folder met in a listing was not searched.
enum class NotSearched {
    unreadable,        // it could not be opened or read to its end: `error` says why
    vanished,          // it was gone when its turn came
    notAFolder,        // a link or a file stood in its place when its turn came
    otherMount,        // a mount, left alone as told (-x)
    kernelFileSystem,  // proc, sysfs, devtmpfs and their kind: nothing of a disk
    loop,              // the top folder, a folder above it or one on the way down, mounted again
};

struct FolderTrouble {
    char drive = 0;     // the drive's letter
    std::string below;  // the folder that was not searched, or not to its end
    NotSearched why = NotSearched::unreadable;
    int error = 0;      // unreadable: the kernel's error
};

struct FolderDrive {
    UniqueFd top;
    BeneathRules rules;
    bool listOnly = false;  // a deletion is replaced by reporting the file
    // Each file met: first its count and note, with the stop signals held
    // around a deletion, then, with them free, what is shown of it.
    std::function<void(const FileOutcome&)> fileMet;
    std::function<void(const FileOutcome&)> fileShown;
    std::function<void(const FolderTrouble&)> folderTroubled;
    // Once in a run: openat2 is refused here (`error`, a sandbox's filter or
    // an older kernel), and every folder is opened name by name instead.
    std::function<void(int error)> openat2Refused;
};

// From now on the drive `letter` (c to z) is this folder. A letter given no
// folder is empty, as a missing drive is on Windows. Calls openat2Refused
// (once in a run) when openat2 is refused here and folders are opened part
// by part instead.
void mountFolderDrive(char letter, FolderDrive drive);

// Every drive empty again.
void unmountFolderDrives();

// The folder the engine reads now, in its own text ("d:\a\b\").
const std::string& folderBeingRead();

// Reads one folder of a drive afresh and gives the files in it bearing
// `isWanted` names, without touching them; false with errno when the folder
// cannot be read. Every failure is reported as a folder not searched.
bool listFolderAgain(char drive, const std::string& below, const std::function<bool(std::string_view)>& isWanted,
                     std::vector<std::string>& names, int& error);
