#pragma once
// How long the log box waits after one write of held text before the event
// pump may write again. Deliberately later than the next pass of the pump,
// which is where a plain window shows an appended line: while infections
// keep coming the log moves at most ten times a second, and less often once
// a single write is slow (under Wine a write into a log of thousands of
// lines, with the repaint it causes, takes milliseconds, more on a loaded
// machine), so that writing the log takes at most about a twentieth of a
// scan's time however long it grows. Nothing is lost: whatever reads the
// log and every way out of a scan still writes everything held.

#include <algorithm>
#include <cstdint>

inline constexpr std::int64_t shortestLogWriteGapMs = 100;
inline constexpr std::int64_t logWriteGapPerWriteTime = 20;

// The wait after a write that took `writeTime`, in the same units: a clock
// of `ticksPerMs` ticks a millisecond.
constexpr std::int64_t logWriteGap(std::int64_t writeTime, std::int64_t ticksPerMs)
{
    return std::max(shortestLogWriteGapMs * ticksPerMs, logWriteGapPerWriteTime * writeTime);
}
