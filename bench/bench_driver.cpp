// Times one full scan of the real program as a user sees it: from the
// click on scan to the summary in the status line and the whole log
// written. Prints the time in milliseconds and the program's peak working
// set.
//
//   bench_driver.exe        (the program is q:\cadclean.exe)

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <string>

#include "tests/e2e/program_session.h"

namespace {

constexpr char summaryStart[] = "全部文件扫描完毕";

double millisecondsSince(const LARGE_INTEGER& start)
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

SIZE_T peakWorkingSet(DWORD processId)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    if (process == nullptr) return 0;
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    const BOOL read = GetProcessMemoryInfo(process, &counters, sizeof counters);
    CloseHandle(process);
    return read ? counters.PeakWorkingSetSize : 0;
}

} // namespace

int main()
{
    ProgramSession session;
    if (const auto started = session.start(); !started) {
        std::fprintf(stderr, "%s\n", started.message());
        return 1;
    }
    LARGE_INTEGER clickTime;
    QueryPerformanceCounter(&clickTime);
    if (const auto pressed = session.press(ProgramControl::scanButton); !pressed) {
        std::fprintf(stderr, "%s\n", pressed.message());
        return 1;
    }
    // A look every 20 ms costs the program one sent message each time.
    while (session.text(ProgramControl::statusLabel).rfind(summaryStart, 0) != 0) {
        if (!session.process().running()) {
            std::fprintf(stderr, "the program ended during the scan\n");
            return 1;
        }
        Sleep(20);
    }
    // The log may still hold lines back when the summary is up; asking for
    // its length has the program write them first, and the answer comes
    // once they are written.
    SendMessageA(session.control(ProgramControl::logBox), WM_GETTEXTLENGTH, 0, 0);
    const double scanMs = millisecondsSince(clickTime);
    std::printf("program_ms=%.1f peak_working_set_kb=%zu\n", scanMs,
                static_cast<std::size_t>(peakWorkingSet(session.process().id()) / 1024));
    return 0;
}
