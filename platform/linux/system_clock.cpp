/*
 * Reads the system's clocks: the local calendar time, and a millisecond count that setting the
 * clock does not move.
 */
#include "platform/system_clock.h"

#include <time.h>

CalendarTime readLocalTime()
{
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

// Cut to 32 bits, the count wraps after about 49.7 days: compare by unsigned subtraction.
std::uint32_t uptimeMs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(static_cast<unsigned long long>(now.tv_sec) * 1000u +
                                      static_cast<unsigned long long>(now.tv_nsec) / 1000000u);
}
