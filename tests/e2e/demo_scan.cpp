// One scan run as a user runs it, for a screen nobody watches: presses the
// scan button, waits for the end, answers the warning box if one comes,
// saves a screenshot (a GDI copy, SCREENSHOT.bmp, and a picture of the X
// display, SCREENSHOT-x11.xwd, when the runner serves one) and writes the
// log as UTF-8. While the scan runs it prints the counters now and then.
//
//   cadclean_demo_scan.exe SCREENSHOT LOG.txt
//
// The program must be q:\cadclean.exe, as in the end-to-end tests.
//
// Exit codes: 0 the scan ended and the log is written; 1 the program could
// not be started or worked; 3 the program ended before its scan did (a
// crash); 4 its counters and status line stood still for ten minutes (a
// hang; the program is ended). A scan has no time limit of its own: a
// whole disk may take hours.

#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "tests/e2e/display_picture.h"
#include "tests/e2e/log_lines.h"
#include "tests/e2e/program_session.h"
#include "tests/e2e/screenshot.h"
#include "tests/support/user_input.h"

namespace {

constexpr int exitCrashed = 3;
constexpr int exitHung = 4;
constexpr DWORD stallLimitMs = 10 * 60 * 1000;
constexpr DWORD progressEveryMs = 15 * 1000;
constexpr DWORD pollEveryMs = 200;

int fail(const char* what, const testing::AssertionResult& result)
{
    std::fprintf(stderr, "demo: %s: %s\n", what, result.message());
    return 1;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The log with Unix line ends, for a terminal.
std::string forTerminal(const std::string& log)
{
    std::string text;
    for (const std::string& line : splitLines(log)) text += readable(line) + "\n";
    return text;
}

// Clicks the box's OK button; a box the click cannot reach (one lying
// under the main window) is answered directly, so the demo still ends.
void answerWarningBox(HWND box)
{
    const std::vector<HWND> buttons = childWindowsOfClass(box, "Button");
    if (!buttons.empty()) clickAt(centreOf(buttons.front()));
    if (!waitUntil([&] { return !IsWindow(box); }, 5000)) {
        std::fprintf(stderr, "demo: a click did not reach the warning box; answering it directly\n");
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
}

enum class ScanEnd { summary, programEnded, stalled };

// Waits for the summary on the status line, printing the counters every
// so often; a scan that no longer moves is a hang.
ScanEnd awaitScanEnd(ProgramSession& program)
{
    const auto counters = [&] {
        return program.text(ProgramControl::filesLabel) + "  " +
               program.text(ProgramControl::cleanedLabel) + "  " +
               program.text(ProgramControl::failedLabel);
    };
    std::string seen;
    DWORD lastChange = GetTickCount();
    DWORD lastPrint = lastChange;
    for (;;) {
        if (!program.process().running()) return ScanEnd::programEnded;
        const std::string status = program.text(ProgramControl::statusLabel);
        if (status.starts_with("全部文件扫描完毕")) return ScanEnd::summary;
        const std::string now = counters() + status;
        const DWORD tick = GetTickCount();
        if (now != seen) {
            seen = now;
            lastChange = tick;
        } else if (tick - lastChange > stallLimitMs) {
            return ScanEnd::stalled;
        }
        if (tick - lastPrint >= progressEveryMs) {
            std::printf("scanning ... %s\n", readable(counters()).c_str());
            std::fflush(stdout);
            lastPrint = tick;
        }
        Sleep(pollEveryMs);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: cadclean_demo_scan SCREENSHOT LOG.txt\n");
        return 2;
    }
    ProgramSession program;
    if (auto started = program.start(); !started) {
        fail("start", started);
        return program.process().running() || !program.process().started() ? 1 : exitCrashed;
    }
    if (auto pressed = program.press(ProgramControl::scanButton); !pressed) return fail("scan button", pressed);

    switch (awaitScanEnd(program)) {
    case ScanEnd::summary:
        break;
    case ScanEnd::programEnded:
        std::fprintf(stderr, "demo: the program ended during its scan, with exit code %lu\n",
                     static_cast<unsigned long>(program.process().exitCode()));
        return exitCrashed;
    case ScanEnd::stalled:
        std::fprintf(stderr, "demo: the program's scan has not moved for %lu minutes\n",
                     static_cast<unsigned long>(stallLimitMs / 60000));
        return exitHung;
    }
    // The summary is on the status line before the warning box opens.
    const std::string summary = program.text(ProgramControl::statusLabel);
    const bool failures = summary.find("清除失败有：") != std::string::npos &&
                          summary.find("清除失败有：0个") == std::string::npos;
    HWND box = nullptr;
    if (failures && !waitUntil([&] { return (box = program.messageBoxWindow()) != nullptr; }, 10000)) {
        std::fprintf(stderr, "demo: no warning box after failed removals\n");
        return 1;
    }
    const std::string shot = argv[1];
    saveScreenshot(shot + ".bmp");
    saveDisplayScreenshot(shot + "-x11");
    if (box) {
        answerWarningBox(box);
        waitUntil([&] { return splitLines(program.text(ProgramControl::logBox)).back() == failureWarning; }, 10000);
    }

    const std::unique_ptr<std::FILE, FileCloser> log(std::fopen(argv[2], "wb"));
    if (!log) return fail("log", testing::AssertionFailure() << "cannot write " << argv[2]);
    const std::string text = forTerminal(program.text(ProgramControl::logBox));
    std::fwrite(text.data(), 1, text.size(), log.get());

    if (auto closed = program.clickCloseBox(); !closed) return fail("close box", closed);
    program.process().waitForExit(10000);
    return 0;
}
