#pragma once
// Reading folders' listings ahead of the engine, on threads of their own, so
// that the kernel's work and waits for several folders overlap: a cold disk,
// a FUSE file system, and on several cores a warm disk too. The readers
// follow the engine's own order (breadth first over the drives in turn, each
// folder's subfolders in its listing's order) and open every folder as the
// engine's thread would (walk_folders.h): beneath the top, never through a
// link, the mount checks made. They never delete and never report: the
// engine's thread takes each listing in its turn, reports a folder not
// searched when it reaches it, and alone decides and deletes.

#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/folder_drives/folder_drive.h"
#include "platform/folder_drives/folder_listing.h"

// One folder as the engine takes it: the listing (no descriptor when the
// folder was not searched), why it was not searched, or the error that broke
// its reading off (the entries read before it kept).
struct ListingRead {
    std::shared_ptr<FolderListing> listing;
    std::optional<NotSearched> skipped;
    int error = 0;
};

struct ReadAheadState;

// Reads ahead over the drives `letters` (mounted with mountFolderDrive, in
// the engine's order) on `threads` threads for as long as it lives; with 0
// threads nothing is read ahead. Its end stops the readers and waits for
// each to finish the system call it is in, a stalled one marked as the
// engine's wait (kernel_wait.h).
class FolderReadAhead {
public:
    FolderReadAhead(std::string_view letters, unsigned threads);
    ~FolderReadAhead();
    FolderReadAhead(const FolderReadAhead&) = delete;
    FolderReadAhead& operator=(const FolderReadAhead&) = delete;

    // False once the engine asked for a folder out of the readers' order
    // (then it reads every later one itself).
    bool inStep() const;

private:
    std::unique_ptr<ReadAheadState> state_;
    std::vector<std::thread> readers_;
};

// For the engine's thread: the folder `folderText` ("c:\a\b\") when it is the
// next one read ahead, waited for if need be; nothing when nothing is read
// ahead or the folder is asked for out of turn. A stop signal while waiting
// gives an empty listing, with nothing to report.
std::optional<ListingRead> takeReadAhead(std::string_view folderText);

// A listing the engine is done with, its buffers kept for another folder.
void returnListing(std::shared_ptr<FolderListing> listing);

// The threads that read ahead unless told: four, whatever the cores, since
// a cold disk's waits overlap on one core too (on 2 cores, cold, four took
// 0.75 to 0.9 of the time two took, warm the same within the noise).
unsigned defaultReadAheadThreads();
