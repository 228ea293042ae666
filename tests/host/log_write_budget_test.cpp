// How long the event pump leaves the log alone after a write: never less
// than 100 ms, and twenty times the write's own time once that is longer.

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/log_write_budget.h"

namespace {

struct GapCase {
    const char* what;
    std::int64_t writeTime;
    std::int64_t ticksPerMs;
    std::int64_t expectedGap;
};

TEST(LogWriteBudget, TheGapAfterAWriteIsAtLeast100MsAndTwentyTimesTheWrite)
{
    const GapCase cases[] = {
        {"an instant write, in milliseconds", 0, 1, 100},
        {"a write of 1 ms", 1, 1, 100},
        {"a write of 5 ms: twenty times is just the floor", 5, 1, 100},
        {"a write of 6 ms", 6, 1, 120},
        {"a write of 40 ms", 40, 1, 800},
        {"the performance counter's 10 MHz: 2 ms", 20000, 10000, 1000000},
        {"the performance counter's 10 MHz: 15 ms", 150000, 10000, 3000000},
        {"a counter of 3 ticks a millisecond: 100 ms floor", 10, 3, 300},
    };
    for (const GapCase& row : cases) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(logWriteGap(row.writeTime, row.ticksPerMs), row.expectedGap);
    }
}

} // namespace
