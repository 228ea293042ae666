#pragma once
// The reports that close a scan: the summary of a completed walk and the
// report of a manual stop.

#include <cstdint>

inline constexpr char failureWarning[] = "病毒清理有失败的！请去安全模式上再一次执行清理！";

// Whole seconds since the scan started, across a wrap of the uptime
// counter; kept in startTick from now on.
std::int32_t measureElapsedSeconds();

// Summary in the log and the status line; a warning box when a removal failed.
void writeCompletionReport();

// The stop line in the log and the stop caption in the status line.
void writeStopReport();
