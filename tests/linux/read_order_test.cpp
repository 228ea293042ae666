/*
 * Drives ReadOrder through its life cycle: queue a folder, start it with a place for its result,
 * finish it with its subfolders, and take the place from the front. Several folders can be in
 * reading at once and may finish in any order. The tests check that starting and taking still
 * follow the breadth-first order of a single reader, with each folder's ticket linking start,
 * place and finish.
 */
#include "platform/folder_drives/read_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Order = ReadOrder<std::string, std::string>;

TEST(ReadOrder, SubfoldersOfAFolderReadOutOfTurnWaitForTheFoldersBeforeIt)
{
    Order order;
    order.queue("c");
    order.queue("d");
    // start hands out the next queued folder with a ticket. Its argument is the place kept for the
    // result, not a choice of folder.
    const auto [c, cTicket] = order.start("c");
    const auto [d, dTicket] = order.start("d");
    EXPECT_EQ(c, "c");
    EXPECT_EQ(d, "d");

    // d's subfolders can't be handed out yet: c comes before d, and whatever c turns out to hold
    // must be started first.
    order.finish(dTicket, {"d/1", "d/2"});
    EXPECT_FALSE(order.hasJobToStart());  // c is still being read
    // readAtFront counts finished folders in an unbroken run from the front, up to the limit
    // given. c is in front and unread, so d doesn't count.
    EXPECT_EQ(order.readAtFront(2), 0U);

    // Finishing c releases its own subfolder first and then the two that d left waiting.
    order.finish(cTicket, {"c/1"});
    std::vector<std::string> next;
    while (order.hasJobToStart()) next.push_back(order.start("").first);
    EXPECT_EQ(next, (std::vector<std::string> {"c/1", "d/1", "d/2"}));
    // Five folders are started by now, but only c and d are finished, so the run is 2 although up
    // to 8 were asked for.
    EXPECT_EQ(order.readAtFront(8), 2U);
}

TEST(ReadOrder, OnlyAReadPlaceIsTakenAndATakenPlaceIsNoLongerThere)
{
    Order order;
    order.queue("c");
    order.queue("d");
    const auto c = order.start("place of c").second;
    const auto d = order.start("place of d").second;
    EXPECT_THROW(order.takeFront(), std::logic_error);
    order.finish(d, {});
    EXPECT_THROW(order.takeFront(), std::logic_error);  // d is read, c not
    EXPECT_EQ(order.firstUnread(), c);
    order.finish(c, {});
    EXPECT_EQ(order.firstUnread(), std::nullopt);
    EXPECT_EQ(order.takeFront(), "place of c");
    // Taking a place ends its ticket. The ticket of d must still work after c has left the front,
    // so a ticket can't be a plain position in the queue.
    EXPECT_THROW(order.place(c), std::logic_error);
    EXPECT_EQ(order.place(d), "place of d");  // its ticket still finds it
    EXPECT_EQ(order.front(), "place of d");
    EXPECT_EQ(order.takeFront(), "place of d");
    EXPECT_EQ(order.started(), 0U);
}

// Readers that start a few folders at once and finish them in any order:
// the folders are started, and taken, in the engine's order, breadth first
// over the drives in turn.
TEST(ReadOrder, ReadersFinishingInAnyOrderKeepTheEnginesOrder)
{
    // Two drives' trees: each folder's subfolders in listing order.
    std::map<std::string, std::vector<std::string>> tree;
    // A fixed seed with a plain remainder gives the same tree and the same rounds on every run and
    // every standard library, so a failure can be repeated.
    std::mt19937 random(36);
    std::vector<std::string> level {"c:", "d:"};
    for (int depth = 0; depth < 4; ++depth) {
        std::vector<std::string> below;
        for (const std::string& folder : level) {
            const int count = static_cast<int>(random() % 4);
            for (int index = 0; index < count; ++index) {
                below.push_back(folder + "/" + std::to_string(index));
                tree[folder].push_back(below.back());
            }
        }
        level = below;
    }
    std::vector<std::string> breadthFirst {"c:", "d:"};
    // The list grows while it is walked, so it goes by index: an iterator would be invalid once
    // push_back moves the elements.
    for (std::size_t index = 0; index < breadthFirst.size(); ++index)
        for (const std::string& subfolder : tree[breadthFirst[index]]) breadthFirst.push_back(subfolder);

    for (int round = 0; round < 50; ++round) {
        Order order;
        order.queue("c:");
        order.queue("d:");
        std::vector<std::string> startedInOrder, takenInOrder;
        std::vector<std::pair<std::string, Order::Ticket>> reading;
        // Goes on until nothing is left to start, nothing is in reading and every started place
        // has been taken.
        while (order.hasJobToStart() || !reading.empty() || order.started() > 0) {
            const std::size_t batch = 1 + random() % 5;
            for (std::size_t index = 0; index < batch && order.hasJobToStart(); ++index) {
                auto [folder, ticket] = order.start("");
                // The folder isn't known until start returns, so its place is filled in through
                // the ticket. takeFront later gives this name back, which makes the order of
                // taking comparable.
                order.place(ticket) = folder;
                startedInOrder.push_back(folder);
                reading.emplace_back(folder, ticket);
            }
            if (!reading.empty()) {
                // Any of the folders in reading may finish next, not just the oldest.
                const std::size_t which = random() % reading.size();
                const auto [folder, ticket] = reading[which];
                reading.erase(reading.begin() + static_cast<std::ptrdiff_t>(which));
                order.finish(ticket, tree[folder]);
            }
            while (order.readAtFront(1) == 1 && random() % 2 == 0) takenInOrder.push_back(order.takeFront());
            // With nothing to start and nothing in reading, every started folder is read, so
            // emptying the queue here can't throw.
            if (!order.hasJobToStart() && reading.empty())
                while (order.started() > 0) takenInOrder.push_back(order.takeFront());
        }
        ASSERT_EQ(startedInOrder, breadthFirst) << "round " << round;
        ASSERT_EQ(takenInOrder, breadthFirst) << "round " << round;
    }
}

} // namespace
