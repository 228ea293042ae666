#pragma once
// Reading ahead: while the engine works on one folder, threads of their own
// (4 by default, -j N, 0 to 64) open and read the folders that come next in
// its order, so that the kernel's waits for several listings overlap (a
// cold disk, a FUSE file system: there the walk is the waits).
//
// - The engine's order: breadth first over the drives in turn, each
//   folder's subfolders in its listing's order. The readers keep it by one
//   rule (read_order.h): a folder's subfolders are queued only once every
//   folder before it is read. Each listing waits in its place; the engine's
//   thread takes the next place when the engine asks for that folder,
//   waiting for it if need be. Asked for any other folder, the readers stop
//   and the engine reads every later folder itself, as with -j 0.
// - The same opening as the engine's own (walk_folders.h): beneath the
//   parent's descriptor while a reader holds it and the inode is the one the
//   parent's listing gave, else beneath the top by the whole path; the same
//   openat2 rules and mount, kernel file system and loop checks.
// - A reader never deletes, never reports and never takes a stop signal:
//   the engine's thread alone decides, deletes through the listing's
//   descriptor, and reports a folder not searched when it reaches it. Every
//   deletion first checks that its folder is still the one at its path, so
//   a listing up to 128 folders old changes what is read, not what may be
//   touched.
// - How far ahead: at most 128 folders read and not taken (each holding its
//   descriptor) and 8 MB of names; at most 256 parents held for their
//   subfolders' opening (HeldParent, one budget with the engine's own
//   walk, which keeps the last few it met for when it reads on alone);
//   together at most three eighths of the descriptors
//   the process may open (none read ahead under 64), so that no folder goes
//   unsearched for want of one.
// - Its end (a stop, or the walk's end) tells the readers to end and waits
//   for each to finish the system call it is in; a reader the kernel holds
//   (a FUSE file system that does not answer) is marked as the engine's own
//   wait would be (kernel_wait.h), so that it is named and a second stop
//   signal ends the program.
// -j 0 reads one folder at a time, for a failing disk that several reads at
// once only trouble more.

#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/folder_drives/folder_drive.h"
#include "platform/folder_drives/folder_listing.h"
#include "platform/folder_drives/walk_folders.h"

// One folder as the engine takes it: the listing (no descriptor when the
// folder was not searched), why it was not searched, or the error that broke
// its reading off (the entries read before it kept).
struct ListingRead {
    std::shared_ptr<FolderListing> listing;
    std::shared_ptr<const HeldParent> asParent;  // for its subfolders' opening; none without subfolders
    std::optional<NotSearched> skipped;
    int error = 0;
};

struct ReadAheadState;

// Reads ahead over the drives `letters` (mounted with mountFolderDrive, in
// the engine's order) on `threads` threads for as long as it lives; with 0
// threads nothing is read ahead.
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

// The threads that read ahead unless told, from the processors this process
// may use and the file systems of the drives' folders `tops`: twice the
// processors, 4 to 16, since a cold disk's waits overlap on one core too and
// warm, the readers spread the kernel's work over the cores; 4 where a drive
// is on a FUSE file system, whose process answers one request at a time
// (docs/linux-benchmark.md, Threads).
unsigned defaultReadAheadThreads(std::span<const int> tops);
