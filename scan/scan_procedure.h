#pragma once
// The whole scan, run by the scan button on the window thread, and the stop
// rule that every phase of it applies.

#include <cstdint>

// Process-wide, outlives every scan; all zero at program start.
struct ScanState {
    std::int32_t stopFlag = 0;      // 0 while a scan runs and no stop was asked for
    std::int32_t startTick = 0;     // uptime at scan start, then the elapsed seconds
    std::int32_t filesScanned = 0;
    std::int32_t cleanedCount = 0;
    std::int32_t failedCount = 0;
};

inline ScanState scanState;

// Runs every pending window event, then tells whether the scan must end.
bool pollStop();

// Clears the log, writes the banner, closes the CAD processes, walks every
// drive and reports. Returns when the scan is complete, stopped, or ended
// early; stopFlag is 1 afterwards, however it ended.
void runScan();
