#pragma once
// The test platform's own state, shared by its parts.

#include <deque>

#include "tests/host/fake_platform.h"

namespace fake {

struct Clocks {
    std::deque<std::uint32_t> uptimeReadings;
    CalendarTime localTime{2013, 1, 5, 14, 7, 9};
};
Clocks& clocks();

void resetFileSystem();
void resetProcesses();
void resetWindow();

} // namespace fake
