#include "platform/folder_drives/folder_read_ahead.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <tuple>

#include "platform/folder_drives/drive_path.h"
#include "platform/folder_drives/read_order.h"
#include "platform/linux/kernel_wait.h"
#include "platform/folder_drives/walk_folders.h"
#include "platform/linux/disk_facts.h"
#include "platform/linux/stop_signals.h"

namespace {

// How far the readers may go ahead of the engine: folders read and not yet
// taken (each holds a descriptor), and the bytes of their names and entries.
// Enough that the waits of a cold disk overlap; within the program's few
// megabytes.
constexpr std::size_t mostFoldersAhead = 128;
constexpr std::size_t bytesAhead = 8 * 1024 * 1024;
// The descriptors the read-ahead may hold are at most three eighths of those
// the process may open beyond what the walks hold (usually 1,024: 128
// folders and 256 parents, the parents' budget shared with the engine's own
// walk, walk_folders.h): a folder must never go unsearched for want of one.
// Below this many spare, nothing is read ahead.
constexpr rlim_t fewestDescriptors = 64;
// How often a wait for a reader looks for a stop signal: a condition
// variable's wait is not ended by one.
constexpr auto stopTestInterval = std::chrono::milliseconds(20);
// A waiting engine is woken once this many folders are read in its order
// (or no more are being read), a reader held back by the distance ahead
// once this many folders were taken: a wake-up is a system call, and the
// engine and the readers meet once a folder.
constexpr std::size_t foldersAWakeUp = 16;
// Folders a reader takes at once, and folders the engine's thread takes at
// once: every meeting at the lock is a chance to wait on another thread.
// A reader hands each folder over as soon as it is read.
constexpr std::size_t foldersAReader = 8;
// Listings kept empty, with their buffers, for the next folders.
constexpr std::size_t spareListings = 8;

struct Job {
    std::shared_ptr<const HeldParent> parent;  // none: a drive's top
    char drive = 0;
    std::uint32_t subfolder = 0;  // its place among the parent's subfolders
};

// A folder's place in the engine's order: its listing from the start (its
// folderText set), the rest once it is read.
struct Slot {
    std::shared_ptr<FolderListing> listing;
    std::shared_ptr<const HeldParent> asParent;
    std::optional<NotSearched> skipped;
    int error = 0;
    std::size_t bytes = 0;
};

using FolderOrder = ReadOrder<Job, Slot>;

std::size_t bytesOf(const FolderListing& listing)
{
    return listing.names.capacity() + listing.entries.capacity() * sizeof(ListedEntry);
}

} // namespace

struct ReadAheadState {
    std::size_t foldersAhead = mostFoldersAhead;

    // Guarded by `lock`.
    std::mutex lock;
    std::condition_variable readerWake;  // a job to start, room ahead, or the end
    std::condition_variable engineWake;  // a folder read, or a reader ended
    FolderOrder order;
    std::size_t bytesHeld = 0;
    std::vector<std::shared_ptr<FolderListing>> spares;
    bool stopping = false;
    bool inStep = true;
    unsigned readersRunning = 0;
    // Wake-ups only for whoever waits: a wake-up is a system call, and the
    // engine and the readers meet once a folder.
    unsigned readersIdle = 0;
    unsigned readersBusy = 0;
    bool engineWaits = false;
    bool engineWaitsForStart = false;

    // The engine's thread alone, without the lock: folders taken from the
    // order and not yet asked for, in order, and listings it is done with.
    struct EngineSide {
        std::deque<ListingRead> taken;
        std::vector<std::shared_ptr<FolderListing>> returned;
    } engineSide;

    bool mayStart() const
    {
        return order.hasJobToStart() && order.started() < foldersAhead && bytesHeld < bytesAhead;
    }

    // The engine waits for the first place.
    bool engineMayGoOn() const
    {
        const std::size_t read = order.readAtFront(foldersAWakeUp);
        return read == foldersAWakeUp || read == order.started() || readersBusy == 0;
    }

    // Wakes the readers held back once `room` folders can be started (or
    // none is left to the engine: it would wait for them).
    void wakeIdleReaders(std::size_t room = 1)
    {
        if (readersIdle > 0 && mayStart() && (order.started() == 0 || order.started() + room <= foldersAhead))
            readerWake.notify_all();
    }

    std::shared_ptr<FolderListing> spareListing()
    {
        if (spares.empty()) return std::make_shared<FolderListing>();
        std::shared_ptr<FolderListing> listing = std::move(spares.back());
        spares.pop_back();
        return listing;
    }

    void leaveStep()
    {
        inStep = false;
        stopping = true;
        readerWake.notify_all();
    }
};

namespace {

ReadAheadState* current = nullptr;

ListingRead stoppedWhileWaiting()
{
    ListingRead read;
    read.listing = std::make_shared<FolderListing>();
    return read;
}

std::string folderTextOf(const Job& job)
{
    if (!job.parent) return std::string{job.drive, ':', '\\'};
    const HeldParent& parent = *job.parent;
    const std::string_view name = parent.nameOf(parent.subfolders[job.subfolder]);
    std::string text;
    text.reserve(parent.folderText.size() + name.size() + 1);
    text.append(parent.folderText).append(name).push_back('\\');
    return text;
}

struct FolderRead {
    std::optional<NotSearched> skipped;
    int error = 0;
    std::vector<Job> subfolders;
    std::shared_ptr<const HeldParent> asParent;
};

// Opens and reads one folder as the engine's thread would; its subfolders
// become jobs.
void readFolder(const Job& job, FolderListing& listing, FolderRead& result)
{
    const char letter = listing.folderText[0];
    std::optional<std::string> below = folderBelowDrive(listing.folderText);
    if (!below) {
        result.skipped = NotSearched::unreadable;
        result.error = EINVAL;
        return;
    }
    listing.below = std::move(*below);
    ParentFolder parent;
    if (job.parent) {
        parent.fd = job.parent->fd.valid() ? job.parent->fd.get() : -1;
        parent.identity = job.parent->identity;
        parent.listedInode = job.parent->subfolders[job.subfolder].inode;
    }
    WalkFolder opened = openWalkFolderBelow(letter, listing.below, job.parent ? &parent : nullptr);
    if (opened.skipped) {
        result.skipped = opened.skipped;
        result.error = opened.error;
        return;
    }
    listing.fd = std::move(opened.fd);
    listing.identity = opened.identity;
    result.error = readFolderEntries(listing);

    std::shared_ptr<HeldParent> asParent;
    for (const ListedEntry& entry : listing.entries) {
        if (!entry.isFolder) continue;
        if (!asParent) asParent = std::make_shared<HeldParent>();
        Job subfolder;
        subfolder.drive = letter;
        subfolder.subfolder = static_cast<std::uint32_t>(asParent->subfolders.size());
        asParent->subfolders.push_back(
            {static_cast<std::uint32_t>(asParent->names.size()), entry.nameLength, entry.inode});
        asParent->names.append(listing.nameOf(entry));
        result.subfolders.push_back(std::move(subfolder));
    }
    if (!asParent) return;
    asParent->folderText = listing.folderText;
    asParent->below = listing.below;
    asParent->identity = listing.identity;
    asParent->holdDuplicateWithinBudget(listing.fd.get());
    for (Job& subfolder : result.subfolders) subfolder.parent = asParent;
    result.asParent = std::move(asParent);
}

void readAhead(ReadAheadState& state)
{
    struct Started {
        Job job;
        FolderOrder::Ticket ticket = 0;
        std::shared_ptr<FolderListing> listing;
    };
    std::array<Started, foldersAReader> started;
    std::unique_lock lock(state.lock);
    for (;;) {
        if (!state.stopping && !state.mayStart()) {
            ++state.readersIdle;
            state.readerWake.wait(lock, [&state] { return state.stopping || state.mayStart(); });
            --state.readersIdle;
        }
        if (state.stopping) break;
        std::size_t count = 0;
        for (; count < foldersAReader && state.mayStart(); ++count) {
            Slot slot;
            slot.listing = state.spareListing();
            Started& next = started[count];
            next.listing = slot.listing;
            std::tie(next.job, next.ticket) = state.order.start(std::move(slot));
            next.listing->folderText = folderTextOf(next.job);
        }
        if (state.engineWaitsForStart) state.engineWake.notify_one();
        ++state.readersBusy;
        // Each folder is handed over as soon as it is read: one the kernel
        // holds (a FUSE file system that does not answer) must not hold back
        // those read before it.
        for (std::size_t index = 0; index < count; ++index) {
            Started& folder = started[index];
            lock.unlock();
            FolderRead result;
            readFolder(folder.job, *folder.listing, result);
            const std::size_t bytes = bytesOf(*folder.listing);
            folder.job = Job();
            folder.listing.reset();
            lock.lock();
            Slot& slot = state.order.place(folder.ticket);
            slot.skipped = result.skipped;
            slot.error = result.error;
            slot.asParent = std::move(result.asParent);
            slot.bytes = bytes;
            state.bytesHeld += bytes;
            state.order.finish(folder.ticket, std::move(result.subfolders));
            if (state.engineWaits && state.engineMayGoOn()) state.engineWake.notify_one();
            state.wakeIdleReaders();
        }
        --state.readersBusy;
    }
    --state.readersRunning;
    state.engineWake.notify_one();
}

} // namespace

FolderReadAhead::FolderReadAhead(std::string_view letters, unsigned threads) : state_(std::make_unique<ReadAheadState>())
{
    setMostParentsHeld(mostParentsHeldUnlessTold);
    // What the walk itself may hold is not the read-ahead's to take: two
    // descriptors for each folder given and the folders each walk keeps.
    rlimit descriptors {};
    if (getrlimit(RLIMIT_NOFILE, &descriptors) != 0) return;
    const rlim_t walks = descriptorsForDrives(letters.size());
    const rlim_t spare = descriptors.rlim_cur > walks ? descriptors.rlim_cur - walks : 0;
    if (spare < fewestDescriptors || threads == 0) return;
    const auto held = static_cast<std::size_t>(std::min<rlim_t>(spare / 8 * 3, 1024));
    state_->foldersAhead = std::min(mostFoldersAhead, held / 3);
    setMostParentsHeld(static_cast<int>(std::min<std::size_t>(mostParentsHeldUnlessTold, held - state_->foldersAhead)));
    for (const char letter : letters) {
        Job top;
        top.drive = letter;
        state_->order.queue(std::move(top));
    }
    // The readers never take a stop signal: the engine's thread does, and
    // ends them.
    const sigset_t blocked = stopSignalSet();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &blocked, &before);
    for (unsigned index = 0; index < threads; ++index) {
        ++state_->readersRunning;
        try {
            readers_.emplace_back(readAhead, std::ref(*state_));
        } catch (const std::system_error&) {
            --state_->readersRunning;
            break;  // fewer threads than asked: those started read ahead
        }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (!readers_.empty()) current = state_.get();
}

FolderReadAhead::~FolderReadAhead()
{
    current = nullptr;
    std::unique_lock lock(state_->lock);
    state_->stopping = true;
    state_->readerWake.notify_all();
    // A reader held in the kernel (a FUSE file system that does not answer)
    // holds the end as the engine's own reading would: the wait is marked,
    // and a second stop signal ends the program.
    std::optional<KernelWait> wait;
    while (state_->readersRunning > 0) {
        if (const auto reading = state_->order.firstUnread(); !wait && reading) {
            const std::string& text = state_->order.place(*reading).listing->folderText;
            wait.emplace(text[0], folderBelowDrive(text).value_or(std::string()));
        }
        state_->engineWake.wait_for(lock, stopTestInterval);
    }
    lock.unlock();
    for (std::thread& reader : readers_) reader.join();
}

bool FolderReadAhead::inStep() const
{
    const std::scoped_lock lock(state_->lock);
    return state_->inStep;
}

namespace {

// Waits for the next slot, which must be the folder's, and moves it and the
// slots done behind it to the engine's own queue; false when the engine is
// out of step.
bool takeSlots(ReadAheadState& state, std::string_view folderText)
{
    ReadAheadState::EngineSide& engine = state.engineSide;
    std::unique_lock lock(state.lock);
    for (std::shared_ptr<FolderListing>& listing : engine.returned)
        if (state.spares.size() < spareListings) state.spares.push_back(std::move(listing));
    engine.returned.clear();
    // The folder's job is queued once its parent is read: a reader starts it soon.
    while (state.order.started() == 0) {
        if (!state.order.hasJobToStart() || state.stopping) {
            state.leaveStep();
            return false;
        }
        if (stopSignal() != 0) return true;
        state.wakeIdleReaders();
        state.engineWaitsForStart = true;
        state.engineWake.wait_for(lock, stopTestInterval);
        state.engineWaitsForStart = false;
    }
    if (state.order.front().listing->folderText != folderText) {
        state.leaveStep();
        return false;
    }
    if (state.order.readAtFront(1) == 0) {
        const KernelWait wait(folderText[0], folderBelowDrive(folderText).value_or(std::string()));
        state.engineWaits = true;
        while (state.order.readAtFront(1) == 0 && stopSignal() == 0)
            state.engineWake.wait_for(lock, stopTestInterval, [&state] { return state.engineMayGoOn(); });
        state.engineWaits = false;
        if (state.order.readAtFront(1) == 0) return true;
    }
    while (state.order.readAtFront(1) == 1 && engine.taken.size() < foldersAWakeUp) {
        Slot done = state.order.takeFront();
        state.bytesHeld -= done.bytes;
        engine.taken.push_back({std::move(done.listing), std::move(done.asParent), done.skipped, done.error});
    }
    state.wakeIdleReaders(foldersAWakeUp);
    return true;
}

} // namespace

std::optional<ListingRead> takeReadAhead(std::string_view folderText)
{
    if (!current) return std::nullopt;
    ReadAheadState& state = *current;
    if (!state.inStep) return std::nullopt;
    std::deque<ListingRead>& taken = state.engineSide.taken;
    if (taken.empty()) {
        if (!takeSlots(state, folderText)) return std::nullopt;
        if (taken.empty()) return stoppedWhileWaiting();
    }
    if (taken.front().listing->folderText != folderText) {
        taken.clear();
        const std::scoped_lock lock(state.lock);
        state.leaveStep();
        return std::nullopt;
    }
    ListingRead read = std::move(taken.front());
    taken.pop_front();
    return read;
}

void returnListing(std::shared_ptr<FolderListing> listing)
{
    if (!current || !listing || listing.use_count() != 1) return;
    clearListing(*listing);
    std::vector<std::shared_ptr<FolderListing>>& returned = current->engineSide.returned;
    if (returned.size() < spareListings) returned.push_back(std::move(listing));
}

unsigned defaultReadAheadThreads(std::span<const int> tops)
{
    // ntfs-3g answers on one thread and waits for the disk there: readers
    // beyond a few only queue behind it, whatever the processors.
    constexpr unsigned userSpaceReaders = 4;
    if (std::any_of(tops.begin(), tops.end(), onUserSpaceFileSystem)) return userSpaceReaders;
    return std::clamp(2 * usableProcessors(), 4U, 16U);
}
