// How the built window shows what a scan writes: a label answers with its
// newest caption at once but is repainted at most once a display frame, the
// log holds appends back and writes them in one piece a few times a second,
// and everything held back is on the screen before a message box or once
// the program is idle.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/log_write_budget.h"
#include "platform/win/screen_frame.h"
#include "platform/window_ops.h"
#include "platform/win/window_ops_win.h"
#include "tests/support/rendered_control.h"
#include "tests/support/wait_until.h"
#include "tests/support/window_text.h"
#include "ui/window/main_window.h"

namespace {

// Watches one control by wrapping its window procedure, in the control's
// own character set; any number of controls at once. It notes when the
// control is painted onto the screen: a WM_PAINT, or a WM_PRINTCLIENT into
// the control's own window, as a label is drawn at once (one into memory,
// as a test renders a control, is not). And it times each write of text
// into it (EM_REPLACESEL), from the moment the text reaches the control to
// the moment it is in: for the log, that lies inside the time the log
// writer measures for the write, so the gap its budget asks after it is
// never more than the gap the writer keeps.
class ControlWatch {
public:
    struct Write {
        LONGLONG start = 0;
        LONGLONG end = 0;
    };

    explicit ControlWatch(HWND control) : control_(control), unicode_(IsWindowUnicode(control) != FALSE)
    {
        watches()[control] = this;
        const auto procedure = reinterpret_cast<LONG_PTR>(watchingProcedure);
        original_ = reinterpret_cast<WNDPROC>(unicode_ ? SetWindowLongPtrW(control, GWLP_WNDPROC, procedure)
                                                       : SetWindowLongPtrA(control, GWLP_WNDPROC, procedure));
    }
    ControlWatch(const ControlWatch&) = delete;
    ControlWatch& operator=(const ControlWatch&) = delete;
    ~ControlWatch()
    {
        const auto original = reinterpret_cast<LONG_PTR>(original_);
        if (unicode_)
            SetWindowLongPtrW(control_, GWLP_WNDPROC, original);
        else
            SetWindowLongPtrA(control_, GWLP_WNDPROC, original);
        watches().erase(control_);
    }

    int paints() const { return static_cast<int>(paintTicks_.size()); }

    // The system tick count at each paint, oldest first.
    const std::vector<DWORD>& paintTicks() const { return paintTicks_; }

    // In performance-counter ticks, oldest first.
    const std::vector<Write>& writes() const { return writes_; }

private:
    static std::map<HWND, ControlWatch*>& watches()
    {
        static std::map<HWND, ControlWatch*> byControl;
        return byControl;
    }

    static LONGLONG now()
    {
        LARGE_INTEGER counter;
        QueryPerformanceCounter(&counter);
        return counter.QuadPart;
    }

    LRESULT forward(HWND window, UINT message, WPARAM wParam, LPARAM lParam) const
    {
        return unicode_ ? CallWindowProcW(original_, window, message, wParam, lParam)
                        : CallWindowProcA(original_, window, message, wParam, lParam);
    }

    static LRESULT CALLBACK watchingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        ControlWatch* watch = watches().at(window);
        if (message == EM_REPLACESEL) {
            const LONGLONG start = now();
            const LRESULT result = watch->forward(window, message, wParam, lParam);
            watch->writes_.push_back({start, now()});
            return result;
        }
        if (message == WM_PAINT ||
            (message == WM_PRINTCLIENT && WindowFromDC(reinterpret_cast<HDC>(wParam)) == window))
            watch->paintTicks_.push_back(GetTickCount());
        return watch->forward(window, message, wParam, lParam);
    }

    HWND control_;
    bool unicode_;
    WNDPROC original_ = nullptr;
    std::vector<DWORD> paintTicks_;
    std::vector<Write> writes_;
};

class ScreenUpdate : public testing::Test {
protected:
    static void SetUpTestSuite() { window = buildMainWindow(GetModuleHandleA(nullptr)); }
    static void TearDownTestSuite() { DestroyWindow(window); }

    void SetUp() override
    {
        ASSERT_NE(window, nullptr);
        paintPendingOutput();
    }

    static bool screenShowsItsCaption(Control label) { return showsItsNewestPaint(controlWindow(label)); }

    static inline HWND window = nullptr;
};

TEST_F(ScreenUpdate, ALabelAnswersWithItsNewestCaptionWithoutAskingTheWindowServer)
{
    const HWND files = controlWindow(filesLabel);
    wchar_t serverCopy[64] = {};
    InternalGetWindowText(files, serverCopy, 64);

    setCaption(filesLabel, "扫描文件数：12345个");
    EXPECT_EQ(windowText(files), "扫描文件数：12345个");
    EXPECT_EQ(GetWindowTextLengthA(files), static_cast<int>(std::string("扫描文件数：12345个").size()));

    // The server's own copy of the window text was never touched.
    wchar_t serverCopyAfter[64] = {};
    InternalGetWindowText(files, serverCopyAfter, 64);
    EXPECT_EQ(std::wstring(serverCopyAfter), std::wstring(serverCopy));
}

TEST_F(ScreenUpdate, CaptionsOfAFastWalkArePaintedOnceAFrameAndTheNewestIsShownAtTheEnd)
{
    const ControlWatch status(controlWindow(statusLabel));
    constexpr int files = 300;
    for (int file = 1; file <= files; ++file) {
        setCaption(statusLabel, "正在查杀文件： d:\\dir\\file" + std::to_string(file) + ".dwg");
        pumpEvents();
    }
    // However fast or slow the machine, no paint comes within a frame of
    // the one before it.
    const std::vector<DWORD>& ticks = status.paintTicks();
    for (std::size_t paint = 1; paint < ticks.size(); ++paint)
        EXPECT_GE(ticks[paint] - ticks[paint - 1], frameIntervalMs) << "paint " << paint << " of " << ticks.size();
    EXPECT_EQ(windowText(controlWindow(statusLabel)), "正在查杀文件： d:\\dir\\file300.dwg");

    paintPendingOutput();
    EXPECT_TRUE(screenShowsItsCaption(statusLabel));
}

TEST_F(ScreenUpdate, RefreshPaintsTheNewCountAtOnce)
{
    const ControlWatch cleaned(controlWindow(cleanedLabel));
    for (int count = 1; count <= 3; ++count) {
        setCaption(cleanedLabel, "病毒清除成功：" + std::to_string(count) + "个");
        refreshControl(cleanedLabel);
        EXPECT_EQ(cleaned.paints(), count);
        EXPECT_TRUE(screenShowsItsCaption(cleanedLabel));
    }
}

TEST_F(ScreenUpdate, TheLogReadAtAnyMomentHoldsEverythingAppended)
{
    const HWND log = controlWindow(logBox);
    setCaption(logBox, "");
    std::string expected;
    for (int line = 1; line <= 50; ++line) {
        const std::string text = "病毒清除成功： d:\\dir" + std::to_string(line) + "\\acaddoc.lsp";
        appendText(logBox, "\r\n");
        appendText(logBox, text);
        expected += "\r\n" + text;
        if (line % 10 == 0) {
            // Read in every way another program or the user could.
            EXPECT_EQ(windowText(log), expected);
            EXPECT_EQ(SendMessageA(log, EM_GETLINECOUNT, 0, 0), line + 1);
            DWORD start = 0;
            DWORD end = 0;
            SendMessageA(log, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
            EXPECT_EQ(start, static_cast<DWORD>(GetWindowTextLengthW(log)));
            EXPECT_EQ(end, start);
        }
    }
    // Clearing drops nothing that was appended after it.
    appendText(logBox, "held back");
    setCaption(logBox, "");
    appendText(logBox, "after the clear");
    EXPECT_EQ(windowText(log), "after the clear");
}

// The screen shows the log's text: something in the text colour is drawn
// in the box. Read from the screen alone: any read of the log's text, or a
// request to paint it, would write what was held back first.
bool screenShowsLogText()
{
    return drawnInColour(captureFromWindow(controlWindow(logBox)), RGB(255, 255, 255), RGB(0, 0, 255));
}

TEST_F(ScreenUpdate, LabelCaptionReachesTheScreenOnlyWhenRefreshedOrAtTheNextFrame)
{
    const ControlWatch status(controlWindow(statusLabel));
    setCaption(statusLabel, "正在查杀文件： c:\\windows\\");
    EXPECT_EQ(windowText(controlWindow(statusLabel)), "正在查杀文件： c:\\windows\\");
    EXPECT_EQ(status.paints(), 0) << "painted before a refresh";
    EXPECT_FALSE(screenShowsItsCaption(statusLabel));

    refreshControl(statusLabel);
    EXPECT_EQ(status.paints(), 1);
    EXPECT_TRUE(screenShowsItsCaption(statusLabel));
    refreshControl(statusLabel);
    EXPECT_EQ(status.paints(), 1) << "nothing was pending";

    // Once a frame is due, the next pump shows it.
    setCaption(statusLabel, "扫描文件数：3个");
    ASSERT_TRUE(waitUntil(frameIsDue, 10000, 1));
    pumpEvents();
    EXPECT_EQ(status.paints(), 2);
    EXPECT_TRUE(screenShowsItsCaption(statusLabel));
}

TEST_F(ScreenUpdate, TheEventPumpAloneBringsCaptionAndLogToTheScreen)
{
    setCaption(logBox, "");
    paintPendingOutput();
    ASSERT_FALSE(screenShowsLogText());

    // As during a scan: captions and log lines are written, and only the
    // event pump runs.
    setCaption(statusLabel, "正在查杀文件： d:\\drawings\\acad.lsp");
    appendText(logBox, "病毒清除成功： d:\\drawings\\acad.lsp");
    ASSERT_FALSE(screenShowsItsCaption(statusLabel));
    ASSERT_FALSE(screenShowsLogText());
    EXPECT_TRUE(waitUntil([] {
        pumpEvents();
        return screenShowsItsCaption(statusLabel) && screenShowsLogText();
    })) << "caption on the screen: " << screenShowsItsCaption(statusLabel)
        << ", log text on the screen: " << screenShowsLogText();
}

std::string resultLine(int folder)
{
    return "病毒清除成功： d:\\drawings\\job" + std::to_string(folder) + "\\acaddoc.lsp";
}

LONGLONG ticksPerMillisecond()
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return std::max<LONGLONG>(1, frequency.QuadPart / 1000);
}

TEST_F(ScreenUpdate, ABurstOfLinesIsWrittenNoSoonerThanTheBudgetAllowsAndTheLastLineFollowsWithoutARead)
{
    const HWND log = controlWindow(logBox);
    setCaption(logBox, "");
    paintPendingOutput();
    const ControlWatch logWatch(log);

    // As a scan that finds an infection in every folder: a line, a pass of
    // the event pump, a moment of work, and again. Nothing reads the log.
    constexpr int lines = 1000;
    for (int line = 1; line <= lines; ++line) {
        setCaption(statusLabel, "正在查杀文件： d:\\drawings\\job" + std::to_string(line) + "\\acaddoc.lsp");
        appendText(logBox, "\r\n");
        appendText(logBox, resultLine(line));
        pumpEvents();
        Sleep(1);
    }

    // Each write came no sooner after the one before than that one's own
    // time allowed: at least 100 ms, more after a slow write. Written once
    // a frame, or after every line, the log would come sooner.
    const std::vector<ControlWatch::Write> writes = logWatch.writes();
    ASSERT_GE(writes.size(), 1u) << "the log stood still";
    const LONGLONG perMs = ticksPerMillisecond();
    for (std::size_t write = 1; write < writes.size(); ++write) {
        const ControlWatch::Write& previous = writes[write - 1];
        const LONGLONG gap = writes[write].start - previous.end;
        const LONGLONG allowed = logWriteGap(previous.end - previous.start, perMs);
        ASSERT_GE(gap, allowed) << "write " << write + 1 << " of " << writes.size() << " came " << gap / perMs
                                << " ms after the one before; the budget asks " << allowed / perMs << " ms";
    }

    // The last line is certainly held back now. With only the event pump
    // running, the log paints again, after a write of everything held: the
    // screen shows the whole log down to that line.
    const int paintsBefore = logWatch.paints();
    appendText(logBox, "\r\n");
    appendText(logBox, resultLine(lines + 1));
    EXPECT_TRUE(waitUntil([&] {
        pumpEvents();
        return logWatch.writes().size() > writes.size() && logWatch.paints() > paintsBefore;
    })) << "the last line never reached the screen";
    EXPECT_TRUE(showsItsNewestPaint(log));
}

TEST_F(ScreenUpdate, TheFrameThatWritesTheLogAlsoPaintsIt)
{
    const HWND log = controlWindow(logBox);
    setCaption(logBox, "");
    paintPendingOutput();
    const ControlWatch logPaints(log);

    // A cleared log is written at the next frame. The repaint the write
    // causes is paid there and then, inside the time that spaces the log's
    // writes out, not left for the event pump's next look for messages.
    appendText(logBox, "\r\n");
    appendText(logBox, resultLine(1));
    showFrame();
    EXPECT_EQ(logPaints.paints(), 1);
    EXPECT_TRUE(screenShowsLogText());
}

TEST_F(ScreenUpdate, AnyReadDuringABurstOfLinesGetsEveryLineAppendedSoFar)
{
    const HWND log = controlWindow(logBox);
    setCaption(logBox, "");
    std::string expected;
    for (int line = 1; line <= 300; ++line) {
        appendText(logBox, "\r\n");
        appendText(logBox, resultLine(line));
        expected += "\r\n" + resultLine(line);
        // Read while the newest line is still held back, between the log's
        // own writes: by its length, or by its text.
        if (line % 29 == 0) {
            SCOPED_TRACE("after line " + std::to_string(line));
            if (line % 2 == 0)
                EXPECT_EQ(GetWindowTextLengthA(log), static_cast<int>(expected.size()));
            else
                EXPECT_EQ(windowText(log), expected);
        }
        pumpEvents();
        Sleep(1);
    }
}

} // namespace
