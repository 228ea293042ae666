// Start-up as a whole, with handlers that record what reaches them: the
// order of the first events, clicks and close requests that come in while
// the window is being built, which input reaches which handler afterwards,
// and what the screen shows once the event loop is idle.

#include <gtest/gtest.h>

#include <windows.h>

#include <objbase.h>

#include <string>
#include <vector>

#include "platform/window_ops.h"
#include "platform/win/window_ops_win.h"
#include "tests/support/rendered_control.h"
#include "ui/window/start_up.h"

namespace {

std::vector<std::string> events;

// What the created and the scan handler do besides recording, set by each
// test.
void (*afterCreated)() = [] {};
void (*duringScan)() = [] {};

void recordCreated()
{
    bool everyControlExists = true;
    for (int control = mainWindow; control < controlCount; ++control)
        everyControlExists = everyControlExists && IsWindow(controlWindow(static_cast<Control>(control)));
    const UINT errorMode = SetErrorMode(0);
    SetErrorMode(errorMode);
    const UINT quietDrives = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;
    // Asking for the apartment COM already has on this thread gives S_FALSE.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(com)) CoUninitialize();
    events.push_back(std::string("created") + (everyControlExists ? "" : " too early") +
                     ((errorMode & quietDrives) == quietDrives ? "" : " with loud drive errors") +
                     (com == S_FALSE ? "" : " without COM in an apartment"));
    afterCreated();
}

void recordSizeChanged() { events.push_back("size changed"); }

// The real one ends the process; ending the event loop stands in for that.
void recordCloseRequested()
{
    events.push_back("close");
    PostQuitMessage(7);
}

void recordScan()
{
    events.push_back("scan");
    duringScan();
}
void recordStop() { events.push_back("stop"); }

const MainWindowHandlers recordingHandlers{recordCreated, recordSizeChanged, recordCloseRequested, recordScan,
                                           recordStop};

void post(Control control, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    PostMessageA(controlWindow(control), message, wParam, lParam);
}

void pressKey(Control control, WPARAM key)
{
    post(control, WM_KEYDOWN, key, 1);
    post(control, WM_KEYUP, key, 0xC0000001);
}

class StartUpTest : public testing::Test {
protected:
    void SetUp() override
    {
        events.clear();
        afterCreated = [] {};
        duringScan = [] {};
    }
    void TearDown() override { DestroyWindow(controlWindow(mainWindow)); }

    static int run() { return runProgram(GetModuleHandleA(nullptr), recordingHandlers); }
};

TEST_F(StartUpTest, CreatedThenSizeChangedThenTheLoopUntilClose)
{
    afterCreated = [] { post(mainWindow, WM_CLOSE); };
    EXPECT_EQ(run(), 7);
    EXPECT_EQ(events, (std::vector<std::string>{"created", "size changed", "close"}));
}

// While the window is being built, each button gets a click posted to it
// as it is made, and the main window the close request of the test's row,
// if any, the moment it exists. All of it is dispatched once the window
// stands, but before any handler is connected.
HHOOK buildWatch = nullptr;

struct CloseRequest {
    const char* name;
    UINT message;
    WPARAM wParam;
};
CloseRequest closeWhileBuilt{};

LRESULT CALLBACK clickAndCloseAsTheWindowIsMade(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND) {
        const auto window = reinterpret_cast<HWND>(wParam);
        const auto* creation = reinterpret_cast<const CBT_CREATEWNDA*>(lParam)->lpcs;
        if (creation->hwndParent == nullptr && closeWhileBuilt.message != 0)
            PostMessageA(window, closeWhileBuilt.message, closeWhileBuilt.wParam, 0);
        if (creation->lpszClass != nullptr && !IS_INTRESOURCE(creation->lpszClass) &&
            lstrcmpiA(creation->lpszClass, "BUTTON") == 0)
            PostMessageA(window, BM_CLICK, 0, 0);
    }
    return CallNextHookEx(buildWatch, code, wParam, lParam);
}

// The end of the loop if no close arrives: the loop takes a quit request
// only once every posted message is handled, and the close handler's own
// request, made later, replaces this one's code.
constexpr int closeLost = 99;

TEST_F(StartUpTest, ClicksWhileTheWindowIsBuiltReachNoHandlerButACloseIsKeptForIt)
{
    const CloseRequest rows[] = {
        {"no close", 0, 0},
        {"WM_CLOSE", WM_CLOSE, 0},
        {"Close from the system menu", WM_SYSCOMMAND, SC_CLOSE},
    };
    for (const CloseRequest& row : rows) {
        SCOPED_TRACE(row.name);
        events.clear();
        closeWhileBuilt = row;
        buildWatch = SetWindowsHookExA(WH_CBT, clickAndCloseAsTheWindowIsMade, nullptr, GetCurrentThreadId());
        ASSERT_NE(buildWatch, nullptr);
        afterCreated = [] {
            UnhookWindowsHookEx(buildWatch);
            if (closeWhileBuilt.message == 0)
                post(mainWindow, WM_CLOSE);
            else
                PostQuitMessage(closeLost);
        };
        EXPECT_EQ(run(), 7) << "the close was lost";
        EXPECT_EQ(events, (std::vector<std::string>{"created", "size changed", "close"}));
        DestroyWindow(controlWindow(mainWindow));
    }
}

// Output a handler leaves behind, with no event pump after it, is on the
// screen once the loop has nothing more to do: the last caption and log
// line of a scan that has just ended.
bool screenUpToDate = false;
int screenChecks = 0;

void CALLBACK checkTheScreen(HWND, UINT, UINT_PTR timer, DWORD)
{
    constexpr int checkLimit = 200; // ten seconds of checks, for a slow machine
    screenUpToDate = showsItsNewestPaint(controlWindow(statusLabel)) &&
                     drawnInColour(captureFromWindow(controlWindow(logBox)), RGB(255, 255, 255), RGB(0, 0, 255));
    if (!screenUpToDate && ++screenChecks < checkLimit) return;
    KillTimer(nullptr, timer);
    post(mainWindow, WM_CLOSE);
}

TEST_F(StartUpTest, WhatAHandlerLeavesIsOnTheScreenOnceTheLoopIsIdle)
{
    screenUpToDate = false;
    screenChecks = 0;
    duringScan = [] {
        setCaption(logBox, "");
        setCaption(statusLabel, "全部文件扫描完毕，共用时0秒");
        appendText(logBox, "全部文件扫描完毕");
    };
    afterCreated = [] {
        post(scanButton, BM_CLICK);
        SetTimer(nullptr, 0, 50, checkTheScreen);
    };
    EXPECT_EQ(run(), 7);
    EXPECT_EQ(events, (std::vector<std::string>{"created", "size changed", "scan", "close"}));
    EXPECT_TRUE(screenUpToDate) << "the status label or the log was not brought up to date";
}

TEST_F(StartUpTest, EachInputReachesItsOwnHandler)
{
    afterCreated = [] {
        post(scanButton, BM_CLICK);
        post(stopButton, BM_CLICK);
        post(mainWindow, WM_SYSCOMMAND, SC_MINIMIZE);
        post(mainWindow, WM_SYSCOMMAND, SC_RESTORE);
        post(mainWindow, WM_SYSCOMMAND, SC_CLOSE);
    };
    EXPECT_EQ(run(), 7);
    EXPECT_EQ(events, (std::vector<std::string>{"created", "size changed", "scan", "stop", "size changed",
                                                "size changed", "close"}));
}

TEST_F(StartUpTest, SpaceOnTheFocusedButtonClicksItButEnterEscAndF1DoNothing)
{
    afterCreated = [] {
        for (const Control control : {scanButton, stopButton, logBox})
            for (const WPARAM key : {VK_RETURN, VK_ESCAPE, VK_F1}) pressKey(control, key);
        SetFocus(controlWindow(stopButton));
        pressKey(stopButton, VK_SPACE);
        post(mainWindow, WM_CLOSE);
    };
    EXPECT_EQ(run(), 7);
    EXPECT_EQ(events, (std::vector<std::string>{"created", "size changed", "stop", "close"}));
}

} // namespace
