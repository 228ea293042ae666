#include "platform/directory_search.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/folder_drives/drive_path.h"
#include "platform/folder_drives/folder_drive.h"
#include "platform/folder_drives/folder_listing.h"
#include "platform/folder_drives/folder_read_ahead.h"
#include "platform/linux/kernel_wait.h"
#include "platform/folder_drives/walk_folders.h"
#include "platform/linux/stop_signals.h"
#include "platform/text_format.h"

namespace {

constexpr std::size_t letterCount = 26;
std::array<FolderDrive, letterCount> drives;
// The folder the engine asks about, read once for its two listings and
// all of its name checks.
std::shared_ptr<FolderListing> heldListing;
// The number of the engine's SearchFolder whose listing is held; 0: none known.
std::uint64_t heldFolderNumber = 0;
const std::string noFolder;

struct FolderSearch {
    std::shared_ptr<FolderListing> listing;
    std::size_t next = 0;
    bool everyEntry = false;
    std::string exactName;  // with everyEntry false
};
std::vector<std::unique_ptr<FolderSearch>> openSearches;
// Searches closed, kept for the next ones: the engine makes some 27 of
// them a folder.
std::vector<std::unique_ptr<FolderSearch>> spareSearches;

// The drive of a letter; an empty one (no folder) for any other text.
FolderDrive& driveOf(std::optional<char> letter)
{
    static FolderDrive none;
    if (!letter || *letter < 'a' || *letter > 'z') return none;
    return drives[static_cast<std::size_t>(*letter - 'a')];
}

void reportTrouble(char letter, const std::string& below, NotSearched why, int error = 0)
{
    const FolderDrive& drive = driveOf(letter);
    if (drive.folderTroubled) drive.folderTroubled({letter, below, why, error});
}

// The engine's name of the folder "d:\a\b\": "b".
std::string_view lastEngineName(std::string_view folderText)
{
    folderText.remove_suffix(1);
    return folderText.substr(folderText.rfind('\\') + 1);
}

// A folder is opened and read once in a walk: one that could not be is
// kept too, empty, so that its failure answers every later question of it
// and is reported once.
void readListing(FolderListing& listing)
{
    const char letter = listing.folderText[0];
    const KernelWait wait(letter, listing.below);
    WalkFolder opened = openWalkFolder(letter, listing.below, lastEngineName(listing.folderText));
    if (opened.skipped) {
        reportTrouble(letter, listing.below, *opened.skipped, opened.error);
        return;
    }
    listing.fd = std::move(opened.fd);
    listing.identity = opened.identity;
    if (const int error = readFolderEntries(listing); error != 0)
        reportTrouble(letter, listing.below, NotSearched::unreadable, error);
}

// The folder the engine read and is done with stays open a little longer,
// for its subfolders' opening.
void holdForSubfolders(FolderListing& listing)
{
    if (!listing.fd.valid()) return;
    auto held = std::make_shared<HeldParent>();
    for (const ListedEntry& entry : listing.entries)
        if (entry.isFolder) {
            held->subfolders.push_back({static_cast<std::uint32_t>(held->names.size()), entry.nameLength, entry.inode});
            held->names.append(listing.nameOf(entry));
        }
    held->below = std::move(listing.below);
    held->identity = listing.identity;
    held->holdWithinBudget(listing.fd);
    if (!held->fd.valid()) return;
    holdWalkFolder(listing.folderText[0], std::move(held));
}

const std::shared_ptr<FolderListing>* listingOf(std::string_view folderText)
{
    if (heldListing && heldListing->folderText == folderText) return &heldListing;
    heldFolderNumber = 0;
    if (!driveOf(driveLetterOf(folderText)).top.valid()) return nullptr;
    // A folder read ahead is one of the readers' own texts, all sound: its
    // path below the drive comes with it.
    if (std::optional<ListingRead> read = takeReadAhead(folderText)) {
        if (heldListing) returnListing(std::exchange(heldListing, nullptr));
        heldListing = std::move(read->listing);
        // The readers' parent is the walk's too, should the engine read on by itself.
        if (read->asParent) holdWalkFolder(folderText[0], std::move(read->asParent));
        // A stop came while the engine waited for it: nothing was read.
        if (heldListing->folderText.empty()) {
            heldListing->folderText = folderText;
            heldListing->below = folderBelowDrive(folderText).value_or(std::string());
        }
        const std::string& below = heldListing->below;
        if (read->skipped) reportTrouble(folderText[0], below, *read->skipped, read->error);
        else if (read->error != 0) reportTrouble(folderText[0], below, NotSearched::unreadable, read->error);
        return &heldListing;
    }
    std::optional<std::string> below = folderBelowDrive(folderText);
    if (!below) return nullptr;
    // A search of the folder left open by the engine keeps the listing
    // itself; only a listing no search holds gives its descriptor away,
    // and its buffers to the next folder.
    if (heldListing && heldListing.use_count() == 1) {
        holdForSubfolders(*heldListing);
        clearListing(*heldListing);
    } else {
        heldListing = std::make_shared<FolderListing>();
    }
    heldListing->folderText = folderText;
    heldListing->below = std::move(*below);
    readListing(*heldListing);
    return &heldListing;
}

bool fillNext(FolderSearch& search, DirectoryEntry& entry)
{
    const FolderListing& listing = *search.listing;
    while (search.next < listing.entries.size()) {
        const ListedEntry& listed = listing.entries[search.next++];
        if (listed.gone) continue;
        const std::string_view name = listing.nameOf(listed);
        // The system's rule for an exact name: letter case ignored, as the
        // engine's own comparison ignores it.
        if (!search.everyEntry &&
            (name.size() != search.exactName.size() || compareText(name, search.exactName, false) != 0))
            continue;
        entry.name.assign(name);
        entry.attributes = listed.isFolder ? 0x10 : 0x20;
        return true;
    }
    return false;
}

// A file met is taken out of the folder's listing, deleted or not: the
// engine checks some names twice (acad.lsp, lcm.fas), and a file that
// stays would otherwise be met, tried and counted twice.
void markMet(char letter, const std::string& below, std::string_view engineName)
{
    if (!heldListing || heldListing->folderText[0] != letter || heldListing->below != below) return;
    for (ListedEntry& listed : heldListing->entries)
        if (!listed.gone && heldListing->nameOf(listed) == engineName) {
            listed.gone = true;
            return;
        }
}

// Why the file cannot go, or 0 when it may: only a file or a link is ever
// deleted, never a folder.
int checkDeletable(int folder, const std::string& name)
{
    struct stat status {};
    if (fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    return S_ISDIR(status.st_mode) ? EISDIR : 0;
}

// The folder read a while ago (ahead of its turn, on a slow disk seconds
// ago) is still the one at its path beneath the top: one moved out of the
// tree since is not cleaned where it now lies. 0 when it is; ENOENT when
// another stands there; else the kernel's own reason the path could not
// be opened (EMFILE, EACCES, ...).
int stillInPlace(const FolderDrive& drive, const std::string& below, const FolderIdentity& read)
{
    const UniqueFd now = openFolderBeneath(drive.top.get(), below, drive.rules);
    if (!now.valid()) return errno;
    FolderIdentity identity;
    if (!identifyFolder(now.get(), identity)) return errno != 0 ? errno : EIO;
    return identity.sameFile(read) ? 0 : ENOENT;
}

// A search of the folder's listing for `lastPart` ("*.*": every entry).
SearchHandle openSearch(const std::shared_ptr<FolderListing>* listing, std::string_view lastPart,
                        DirectoryEntry& first)
{
    if (!listing || !(*listing)->fd.valid()) return nullptr;
    const bool everyEntry = lastPart == "*.*";
    // Most folders hold none of the names the engine asks for by name.
    if (!everyEntry && !(*listing)->keys.mayHold(lastPart)) return nullptr;

    std::unique_ptr<FolderSearch> search;
    if (spareSearches.empty()) {
        search = std::make_unique<FolderSearch>();
    } else {
        search = std::move(spareSearches.back());
        spareSearches.pop_back();
    }
    search->listing = *listing;
    search->next = 0;
    search->everyEntry = everyEntry;
    search->exactName.assign(everyEntry ? std::string_view() : lastPart);
    if (!fillNext(*search, first)) {
        search->listing.reset();
        spareSearches.push_back(std::move(search));
        return nullptr;
    }
    openSearches.push_back(std::move(search));
    return openSearches.back().get();
}

} // namespace

void mountFolderDrive(char letter, FolderDrive settings)
{
    if (letter < 'a' || letter > 'z') return;
    heldListing.reset();
    heldFolderNumber = 0;
    openSearches.clear();
    spareSearches.clear();
    FolderDrive& drive = driveOf(letter);
    drive = std::move(settings);
    if (!drive.top.valid()) return;
    // The refusal is the kernel's or the sandbox's, the same for every
    // drive: said once.
    static bool refusalNoted = false;
    if (const int refusal = checkOpenat2(drive.top.get(), drive.rules);
        refusal != 0 && drive.openat2Refused && !refusalNoted) {
        refusalNoted = true;
        drive.openat2Refused(refusal);
    }
    startWalk(letter, drive.top.get(), drive.rules);
}

void unmountFolderDrives()
{
    heldListing.reset();
    heldFolderNumber = 0;
    openSearches.clear();
    spareSearches.clear();
    for (FolderDrive& drive : drives) drive = FolderDrive();
}

const std::string& folderBeingRead()
{
    return heldListing ? heldListing->folderText : noFolder;
}

SearchHandle openSystemSearch(const std::string& pattern, DirectoryEntry& first)
{
    const auto* separator = static_cast<const char*>(memrchr(pattern.data(), '\\', pattern.size()));
    if (separator == nullptr) return nullptr;
    const auto lastSeparator = static_cast<std::size_t>(separator - pattern.data());
    const std::string_view folderText = std::string_view(pattern).substr(0, lastSeparator + 1);
    return openSearch(listingOf(folderText), std::string_view(pattern).substr(lastSeparator + 1), first);
}

SearchHandle openSystemSearch(SearchFolder& folder, std::string_view name, DirectoryEntry& first)
{
    // The folder's 27 searches find its listing by its number: the text of
    // a deep folder is long.
    if (heldListing && heldFolderNumber == folder.number()) return openSearch(&heldListing, name, first);
    const std::shared_ptr<FolderListing>* listing = listingOf(folder.text());
    if (listing) heldFolderNumber = folder.number();
    return openSearch(listing, name, first);
}

bool nextSystemEntry(SearchHandle handle, DirectoryEntry& entry)
{
    return fillNext(*static_cast<FolderSearch*>(handle), entry);
}

void closeSystemSearch(SearchHandle handle)
{
    const auto open = std::find_if(openSearches.begin(), openSearches.end(),
                                   [handle](const auto& search) { return search.get() == handle; });
    if (open == openSearches.end()) return;
    (*open)->listing.reset();
    spareSearches.push_back(std::move(*open));
    openSearches.erase(open);
}

bool deleteSystemFile(const std::string& path)
{
    std::optional<DriveEntryPath> split = splitDrivePath(path);
    if (!split) return false;
    const FolderDrive& drive = driveOf(split->drive);
    if (!drive.top.valid()) return false;

    // The checks may wait on a disk that does not answer: the wait is
    // marked, so that it shows and a stop is taken meanwhile, and they are
    // made with the stop signals free.
    UniqueFd ownFolder;
    int folder = -1;
    int error = 0;
    {
        const KernelWait wait(split->drive, split->folder);
        if (heldListing && heldListing->folderText[0] == split->drive && heldListing->below == split->folder &&
            heldListing->fd.valid()) {
            folder = heldListing->fd.get();
            error = stillInPlace(drive, split->folder, heldListing->identity);
        } else {
            ownFolder = openFolderBeneath(drive.top.get(), split->folder, drive.rules);
            folder = ownFolder.get();
            if (folder < 0) error = errno;
        }
        if (error == 0) error = checkDeletable(folder, split->name);
    }
    const auto met = [&] {
        markMet(split->drive, split->folder, swapSeparators(split->name));
        if (drive.fileMet) drive.fileMet({split->drive, split->folder, split->name, error});
    };
    if (error == 0 && !drive.listOnly) {
        // A deletion is counted for a second stop signal as soon as it is
        // made: the signals wait meanwhile, and only meanwhile.
        const StopSignalsHeld held;
        if (unlinkat(folder, split->name.c_str(), 0) != 0) error = errno;
        met();
    } else {
        met();
    }
    // What a person reads of it is written with the signals free: a reader
    // that stops reading never holds a stop.
    if (drive.fileShown) drive.fileShown({split->drive, split->folder, split->name, error});
    return error == 0;
}

bool listFolderAgain(char letter, const std::string& below, const std::function<bool(std::string_view)>& isWanted,
                     std::vector<std::string>& names, int& error)
{
    const FolderDrive& drive = driveOf(letter);
    FolderListing listing;
    const KernelWait wait(letter, below);
    listing.fd = openFolderBeneath(drive.top.get(), below, drive.rules);
    if (!listing.fd.valid()) {
        error = errno;
        reportTrouble(letter, below, error == ENOENT ? NotSearched::vanished
                             : error == ELOOP || error == ENOTDIR ? NotSearched::notAFolder
                                                                  : NotSearched::unreadable,
                      error);
        return false;
    }
    error = readFolderEntries(listing);
    if (error != 0) reportTrouble(letter, below, NotSearched::unreadable, error);
    for (const ListedEntry& entry : listing.entries)
        if (!entry.isFolder && isWanted(listing.nameOf(entry))) names.push_back(swapSeparators(listing.nameOf(entry)));
    return error == 0;
}
