/*
 * Supplies the clock and code page calls the engine makes, and returns the whole test world to its
 * start. The clocks are shared state that tests set beforehand and the engine then reads. reset
 * clears files, processes and window through their own functions, then the clocks and the engine's
 * global scan state, so no test depends on the one before it.
 */
#include "tests/host/fake_platform.h"

#include "platform/code_page.h"
#include "platform/system_clock.h"
#include "scan/scan_procedure.h"
#include "tests/host/fake_state.h"

namespace fake {

Clocks& clocks()
{
    static Clocks state;
    return state;
}

void setUptimeReadings(std::deque<std::uint32_t> readings)
{
    clocks().uptimeReadings = std::move(readings);
}

void setLocalTime(const CalendarTime& time)
{
    clocks().localTime = time;
}

void reset()
{
    resetFileSystem();
    resetProcesses();
    resetWindow();
    clocks() = {};
    scanState = {};
    // Must follow the assignment above, which would overwrite it.
    scanState.stopFlag = 1;
}

} // namespace fake

std::uint32_t uptimeMs()
{
    auto& readings = fake::clocks().uptimeReadings;
    if (readings.empty()) return 0;
    const std::uint32_t reading = readings.front();
    // The last reading is kept: {1000, 76000} gives 1000 once and 76000 from then on.
    if (readings.size() > 1) readings.pop_front();
    return reading;
}

CalendarTime readLocalTime()
{
    return fake::clocks().localTime;
}

// Code page 936: lead bytes 0x81 to 0xFE, trail bytes 0x40 to 0xFE but 0x7F.
bool isLeadByte(unsigned char byte)
{
    return byte >= 0x81 && byte <= 0xFE;
}

std::optional<std::uint16_t> upperCaseDoubleByte(unsigned char lead, unsigned char trail)
{
    if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return std::nullopt;
    const auto code = static_cast<std::uint16_t>(lead << 8 | trail);
    struct Range {
        std::uint16_t firstLower;
        std::uint16_t lastLower;
        std::uint16_t firstUpper;
    };
    // Full-width Latin, Greek and Cyrillic small letters.
    constexpr Range ranges[] = {{0xA3E1, 0xA3FA, 0xA3C1}, {0xA6C1, 0xA6D8, 0xA6A1}, {0xA7D1, 0xA7F1, 0xA7A1}};
    for (const Range& range : ranges)
        if (code >= range.firstLower && code <= range.lastLower)
            return static_cast<std::uint16_t>(code - range.firstLower + range.firstUpper);
    // Small and capital letters lie in the same order, so an offset converts them: 0xA3E2 is 1
    // past 0xA3E1 and becomes 0xA3C2. A valid pair outside the ranges comes back unchanged.
    return code;
}
