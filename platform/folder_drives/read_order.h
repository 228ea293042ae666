#pragma once
// The rule that keeps the engine's order when folders are read ahead by
// several readers that finish out of turn: folders are started in the
// engine's order (breadth first), each taking the next place; a folder's
// subfolders join the folders to start only once every folder started
// before it is read. The folders to start are then always in the engine's
// order, whichever reader finishes first, and the engine takes the places
// from the front, each once it is read.
//
// Not locked: the caller holds its own lock around every call.

#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

template <typename Job, typename Place>
class ReadOrder {
public:
    // A place's number, counted from the first started; a reader holds it
    // while it reads, and the place stays until the reader finishes it.
    using Ticket = std::uint64_t;

    void queue(Job job) { toStart_.push_back(std::move(job)); }
    bool hasJobToStart() const { return !toStart_.empty(); }
    // Places started and not yet taken by the engine.
    std::size_t started() const { return places_.size(); }

    // The next job to start, and its place, which holds `place` meanwhile.
    std::pair<Job, Ticket> start(Place place)
    {
        Job job = std::move(toStart_.front());
        toStart_.pop_front();
        places_.push_back({std::move(place), false, {}});
        return {std::move(job), firstTicket_ + places_.size() - 1};
    }

    Place& place(Ticket ticket) { return entry(ticket).place; }

    // The folder of `ticket` is read: its subfolders wait for every folder
    // started before it, and go out in order with theirs.
    void finish(Ticket ticket, std::vector<Job> subfolders)
    {
        Entry& finished = entry(ticket);
        finished.done = true;
        finished.subfolders = std::move(subfolders);
        while (queuedUpTo_ < places_.size() && places_[queuedUpTo_].done) {
            Entry& next = places_[queuedUpTo_++];
            for (Job& job : next.subfolders) toStart_.push_back(std::move(job));
            next.subfolders = {};
        }
    }

    // How many places at the front are read, counting up to `most`.
    std::size_t readAtFront(std::size_t most) const
    {
        std::size_t read = 0;
        while (read < places_.size() && read < most && places_[read].done) ++read;
        return read;
    }

    // The place the engine takes next, read or not; there must be one.
    const Place& front() const
    {
        if (places_.empty()) throw std::logic_error("ReadOrder: no place started");
        return places_.front().place;
    }

    // The first place still being read, if any.
    std::optional<Ticket> firstUnread() const
    {
        for (std::size_t index = 0; index < places_.size(); ++index)
            if (!places_[index].done) return firstTicket_ + index;
        return std::nullopt;
    }

    // The front place, once it is read.
    Place takeFront()
    {
        if (places_.empty() || !places_.front().done) throw std::logic_error("ReadOrder: the front place is not read");
        Place taken = std::move(places_.front().place);
        places_.pop_front();
        ++firstTicket_;
        --queuedUpTo_;
        return taken;
    }

private:
    struct Entry {
        Place place;
        bool done = false;
        std::vector<Job> subfolders;  // held until every place before is done
    };

    Entry& entry(Ticket ticket)
    {
        if (ticket < firstTicket_ || ticket - firstTicket_ >= places_.size())
            throw std::logic_error("ReadOrder: a place already taken");
        return places_[ticket - firstTicket_];
    }

    std::deque<Job> toStart_;     // in the engine's order
    std::deque<Entry> places_;    // started, in the engine's order
    Ticket firstTicket_ = 0;      // of places_.front()
    std::size_t queuedUpTo_ = 0;  // the first places, done, whose subfolders are queued
};
