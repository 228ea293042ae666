// What one write into the program's log box costs as the log grows, and
// what the process's memory does meanwhile: the real main window is built
// and its log box written to as the log writer writes (caret to the end,
// scroll, replace the selection), each write followed by a pump of the
// window's events, so that the repaint it causes is paid as in a scan.
//
//   log_box_probe.exe short|long LINES [LINES_PER_WRITE]
//
// "short" result lines fit the box; "long" ones (deep folders with long
// names) are wider than the box and wrap. Prints one row per tenth of the
// lines: lines written, rows on the screen (wrapped lines count twice),
// the mean time of a write and of the pump after it over that tenth, and
// the working set, its peak and the private bytes.

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win/window_ops_win.h"
#include "ui/window/main_window.h"

namespace {

double millisecondsBetween(const LARGE_INTEGER& start, const LARGE_INTEGER& end)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

LARGE_INTEGER now()
{
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter;
}

// The result line of the infection file in folder `number` of a tree made
// like the benchmark's, breadth first with ten folders to a folder.
std::string resultLine(bool longPaths, int number)
{
    std::string folders;
    for (int folder = number; folder > 0; folder = (folder - 1) / 10) {
        char name[16];
        if (longPaths)
            std::snprintf(name, sizeof name, "drawing%06d\\", folder);
        else
            std::snprintf(name, sizeof name, "dir%02d\\", (folder - 1) % 10);
        folders.insert(0, name);
    }
    return "\r\n病毒清除成功： d:\\" + folders + "acaddoc.lsp";
}

void write(HWND box, const std::string& text)
{
    constexpr WPARAM pastTheEnd = 0x7FFFFFFF;
    SendMessageA(box, EM_SETSEL, pastTheEnd, pastTheEnd);
    SendMessageA(box, EM_SCROLLCARET, 0, 0);
    SendMessageA(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

void pump()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// How wide `line` is drawn in the box's font, against the width the box
// lays its lines out in.
void printWidths(HWND box, bool longPaths, int number)
{
    const std::string line = resultLine(longPaths, number);
    RECT format{};
    SendMessageA(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    const HDC dc = GetDC(box);
    const HGDIOBJ previousFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(box, WM_GETFONT, 0, 0)));
    SIZE drawn{};
    GetTextExtentPoint32A(dc, line.c_str(), static_cast<int>(line.size()), &drawn);
    SelectObject(dc, previousFont);
    ReleaseDC(box, dc);
    std::printf("line of folder %d: %zu bytes, %ld pixels wide; the box lays out %ld pixels\n", number,
                line.size() - 2, drawn.cx, format.right - format.left);
}

double megabytes(SIZE_T bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

} // namespace

int main(int argc, char** argv)
{
    const std::string kind = argc > 1 ? argv[1] : "";
    const int lines = argc > 2 ? std::atoi(argv[2]) : 0;
    const int linesPerWrite = argc > 3 ? std::atoi(argv[3]) : 1;
    if ((kind != "short" && kind != "long") || lines <= 0 || linesPerWrite <= 0) {
        std::fprintf(stderr, "usage: log_box_probe.exe short|long LINES [LINES_PER_WRITE]\n");
        return 2;
    }
    if (buildMainWindow(GetModuleHandleA(nullptr)) == nullptr) {
        std::fprintf(stderr, "log_box_probe: the window could not be built\n");
        return 1;
    }
    const HWND box = controlWindow(logBox);
    SetWindowTextA(box, "");
    pump();
    std::printf("%s lines, %d to a write\n", kind.c_str(), linesPerWrite);
    printWidths(box, kind == "long", 1);
    printWidths(box, kind == "long", lines);
    std::printf("   lines    rows  write ms  pump ms  working MB  peak MB  pagefile MB\n");
    const int rowEvery = lines / 10 > 0 ? lines / 10 : 1;
    double writeMs = 0;
    double pumpMs = 0;
    int writes = 0;
    for (int written = 0; written < lines;) {
        std::string text;
        for (int line = 0; line < linesPerWrite && written < lines; ++line) text += resultLine(kind == "long", ++written);
        const LARGE_INTEGER start = now();
        write(box, text);
        const LARGE_INTEGER writtenAt = now();
        pump();
        writeMs += millisecondsBetween(start, writtenAt);
        pumpMs += millisecondsBetween(writtenAt, now());
        ++writes;
        if (written % rowEvery < linesPerWrite || written == lines) {
            PROCESS_MEMORY_COUNTERS memory{};
            memory.cb = sizeof memory;
            GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
            const auto rows = SendMessageA(box, EM_GETLINECOUNT, 0, 0);
            std::printf("%8d %7lld %9.2f %8.2f %11.1f %8.1f %11.1f\n", written, static_cast<long long>(rows),
                        writeMs / writes, pumpMs / writes, megabytes(memory.WorkingSetSize),
                        megabytes(memory.PeakWorkingSetSize), megabytes(memory.PagefileUsage));
            std::fflush(stdout);
            writeMs = pumpMs = 0;
            writes = 0;
        }
    }
    return 0;
}
