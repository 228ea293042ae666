// One scan run as a user runs it, for a screen nobody watches: presses the
// scan button, waits for the end, answers the warning box if one comes,
// saves a screenshot (a GDI copy, SCREENSHOT.bmp, and a picture of the X
// display, SCREENSHOT-x11.xwd, when the runner serves one) and writes the
// log as UTF-8.
//
//   cadclean_demo_scan.exe SCREENSHOT LOG.txt
//
// The program must be q:\cadclean.exe, as in the end-to-end tests.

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

constexpr DWORD scanLimitMs = 30 * 60 * 1000;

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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: cadclean_demo_scan SCREENSHOT LOG.txt\n");
        return 2;
    }
    ProgramSession program;
    if (auto started = program.start(); !started) return fail("start", started);
    if (auto pressed = program.press(ProgramControl::scanButton); !pressed) return fail("scan button", pressed);

    const bool ended = waitUntil(
        [&] { return program.text(ProgramControl::statusLabel).starts_with("全部文件扫描完毕"); }, scanLimitMs);
    if (!ended) {
        std::fprintf(stderr, "demo: the scan did not end\n");
        return 1;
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
