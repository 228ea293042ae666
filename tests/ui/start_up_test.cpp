// Start-up as a whole, with handlers that record what reaches them: the
// order of the first events, clicks that come in while the window is being
// built, and which input reaches which handler afterwards.

#include <gtest/gtest.h>

#include <windows.h>

#include <objbase.h>

#include <string>
#include <vector>

#include "platform/window_ops_win.h"
#include "ui/start_up_win.h"

namespace {

std::vector<std::string> events;

// What the created handler does besides recording, set by each test.
void (*afterCreated)() = [] {};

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

void recordScan() { events.push_back("scan"); }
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

// While the buttons are being made, each gets a click posted to it; the
// clicks are dispatched once the window stands, but before any handler is
// connected.
HHOOK buildWatch = nullptr;

LRESULT CALLBACK clickEachButtonAsItIsMade(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND) {
        const auto* creation = reinterpret_cast<const CBT_CREATEWNDA*>(lParam)->lpcs;
        if (creation->lpszClass != nullptr && !IS_INTRESOURCE(creation->lpszClass) &&
            lstrcmpiA(creation->lpszClass, "BUTTON") == 0)
            PostMessageA(reinterpret_cast<HWND>(wParam), BM_CLICK, 0, 0);
    }
    return CallNextHookEx(buildWatch, code, wParam, lParam);
}

TEST_F(StartUpTest, ClicksWhileTheWindowIsBuiltReachNoHandler)
{
    buildWatch = SetWindowsHookExA(WH_CBT, clickEachButtonAsItIsMade, nullptr, GetCurrentThreadId());
    ASSERT_NE(buildWatch, nullptr);
    afterCreated = [] {
        UnhookWindowsHookEx(buildWatch);
        post(mainWindow, WM_CLOSE);
    };
    EXPECT_EQ(run(), 7);
    EXPECT_EQ(events, (std::vector<std::string>{"created", "size changed", "close"}));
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
