/*
 * Reads local calendar time and a 32-bit millisecond count that wraps after 49.7 days.
 */
#include "platform/system_clock.h"

#include <windows.h>

CalendarTime readLocalTime()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

std::uint32_t uptimeMs()
{
    return GetTickCount();
}
