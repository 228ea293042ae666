#include "tests/support/wait_until.h"

bool waitUntil(const std::function<bool()>& condition, DWORD limitMs, DWORD pollMs)
{
    // A deadline rather than a count of sleeps: on a busy machine each
    // sleep lasts longer than asked.
    const ULONGLONG deadline = GetTickCount64() + limitMs;
    for (;;) {
        if (condition()) return true;
        if (GetTickCount64() >= deadline) return false;
        Sleep(pollMs);
    }
}
