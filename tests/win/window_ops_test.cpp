// The window primitives on real controls: the log box, a label, push
// buttons, and the thread's message queue. How the real labels reach the
// screen is tested on the program's own window (tests/ui).

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "platform/window_ops.h"
#include "platform/win/window_ops_win.h"
#include "tests/support/child_process.h"
#include "tests/support/test_folder.h"
#include "tests/support/window_text.h"
#include "tests/win/test_window.h"

namespace {

// The reference shows each test its own events, because building the window empties the shared
// record in place.
class WindowPrimitives : public testing::Test {
protected:
    WindowRecord& record = windowRecord();
    TestWindow window;
};

// The return value of EM_GETSEL packs both positions into 16 bits each; the two addresses receive
// them in full.
std::pair<DWORD, DWORD> selection(HWND edit)
{
    DWORD start = 0;
    DWORD end = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
}

// The W call counts UTF-16 units; the A call could count a Chinese character as two bytes, which
// would not match the positions these tests compare it with.
DWORD characterCount(HWND edit)
{
    return static_cast<DWORD>(GetWindowTextLengthW(edit));
}

TEST_F(WindowPrimitives, AppendGoesToTheEndWhateverTheUserSelected)
{
    setCaption(logBox, "病毒清除成功： c:\\acad.lsp\r\n第二行\r\n");
    // A selection in the middle of the text: an append that only replaced the current selection
    // would overwrite these characters.
    SendMessageA(window.log, EM_SETSEL, 3, 9);
    appendText(logBox, "病毒清除失败： d:\\acad.fas");
    appendText(logBox, "\r\n");
    EXPECT_EQ(windowText(window.log),
              "病毒清除成功： c:\\acad.lsp\r\n第二行\r\n病毒清除失败： d:\\acad.fas\r\n");
    const DWORD end = characterCount(window.log);
    EXPECT_EQ(selection(window.log), std::make_pair(end, end)) << "selection not dropped";
}

TEST_F(WindowPrimitives, AppendOfTheEmptyTextStillShowsTheEnd)
{
    std::string lines;
    for (int line = 0; line < 200; ++line) lines += "line " + std::to_string(line) + "\r\n";
    setCaption(logBox, lines);
    SendMessageA(window.log, EM_SETSEL, 0, 0);
    SendMessageA(window.log, EM_SCROLLCARET, 0, 0);
    // The box must start at its top, or the scrolling checked below could not be credited to the
    // append.
    ASSERT_EQ(SendMessageA(window.log, EM_GETFIRSTVISIBLELINE, 0, 0), 0);

    appendText(logBox, "");
    EXPECT_EQ(windowText(window.log), lines);
    const DWORD end = characterCount(window.log);
    EXPECT_EQ(selection(window.log), std::make_pair(end, end));
    // The last line is inside the box's client area.
    const LRESULT lastCharacter = SendMessageA(window.log, EM_POSFROMCHAR, end - 3, 0);
    RECT client;
    GetClientRect(window.log, &client);
    // The high word is the vertical position. The cast to short keeps a position above the client
    // area negative instead of letting it read as a large positive number.
    const int top = static_cast<short>(HIWORD(lastCharacter));
    EXPECT_GE(top, 0);
    EXPECT_LT(top, client.bottom);
    EXPECT_GT(SendMessageA(window.log, EM_GETFIRSTVISIBLELINE, 0, 0), 100);
}

// The box starts out holding a line break from TestWindow and then gets an earlier line; clearing
// must remove both.
TEST_F(WindowPrimitives, ClearedLogHoldsExactlyWhatIsAppendedNext)
{
    appendText(logBox, "an earlier scan");
    setCaption(logBox, "");
    appendText(logBox, "本次开始扫描时间为：");
    appendText(logBox, "\r\n");
    EXPECT_EQ(windowText(window.log), "本次开始扫描时间为：\r\n");
}

TEST_F(WindowPrimitives, PumpStopsAtAQueuedQuitAndLeavesIt)
{
    pumpEvents(); // an empty queue: returns without waiting
    PostMessageA(window.main, WM_APP + 1, 0, 0);
    // Posted like this, the quit keeps its place between the two other messages, whereas
    // PostQuitMessage only sets a flag that is reported once no posted message is left.
    PostThreadMessageA(GetCurrentThreadId(), WM_QUIT, 7, 0);
    PostMessageA(window.main, WM_APP + 2, 0, 0);
    pumpEvents();
    EXPECT_EQ(record.appMessages, std::vector<UINT>{WM_APP + 1});

    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 7u);
    // Takes out the second application message, which the pump had to leave behind the quit.
    drainMessages();
}

// What another thread or process sends (a request for a control's text, as
// from a tool watching the window) waits in no queue of posted messages,
// yet the pump must answer it like any other event.
TEST_F(WindowPrimitives, PumpAnswersWhatAnotherThreadSends)
{
    // SendNotifyMessageA does not wait for a window of another thread. With SendMessageA the
    // sender would block until this thread handled messages, and the join below would never
    // return.
    std::thread sender([&] { SendNotifyMessageA(window.main, WM_APP + 3, 0, 0); });
    sender.join();
    EXPECT_TRUE(record.appMessages.empty());
    pumpEvents();
    EXPECT_EQ(record.appMessages, std::vector<UINT>{WM_APP + 3});
}

// Unlike the posted quit above, this one is a flag of the thread's queue; the request and its code
// must still be there after the pump.
TEST_F(WindowPrimitives, PumpKeepsAQuitRequestForTheMainLoop)
{
    PostQuitMessage(3);
    pumpEvents();
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 3u);
}

// One button is clicked by BM_CLICK, the other by a raw press and release. Both points lie inside
// the 80 by 25 button, since a release outside it would not count as a click.
TEST_F(WindowPrimitives, ButtonClickRunsInsidePump)
{
    PostMessageA(window.scan, BM_CLICK, 0, 0);
    const LPARAM inside = MAKELPARAM(10, 10);
    PostMessageA(window.stop, WM_LBUTTONDOWN, MK_LBUTTON, inside);
    PostMessageA(window.stop, WM_LBUTTONUP, 0, inside);
    EXPECT_TRUE(record.clickedButtons.empty());
    pumpEvents();
    EXPECT_EQ(record.clickedButtons, (std::vector<int>{scanButtonId, stopButtonId}));
    EXPECT_TRUE(record.nonClientPresses.empty()) << "a press on a button dragged the window";
}

TEST_F(WindowPrimitives, PressOnBackgroundOrLabelDragsTheWindow)
{
    const LPARAM point = MAKELPARAM(5, 5);
    PostMessageA(window.label, WM_LBUTTONDOWN, MK_LBUTTON, point);
    pumpEvents();
    EXPECT_EQ(record.nonClientPresses, std::vector<WPARAM>{HTCAPTION});
    EXPECT_EQ(record.labelPresses, 0) << "the label saw the press";

    // Bare background: the buttons end at x 163 and y 29, and the label begins at y 57.
    PostMessageA(window.main, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 40));
    pumpEvents();
    EXPECT_EQ(record.nonClientPresses, (std::vector<WPARAM>{HTCAPTION, HTCAPTION}));

    PostMessageA(window.log, WM_LBUTTONDOWN, MK_LBUTTON, point);
    // The release ends the mouse capture that an edit control takes on a press.
    PostMessageA(window.log, WM_LBUTTONUP, 0, point);
    pumpEvents();
    EXPECT_EQ(record.nonClientPresses.size(), 2u) << "a press on the log dragged the window";
}

void pressKey(HWND target, WPARAM key)
{
    PostMessageA(target, WM_KEYDOWN, key, 1);
    // Bits 30 and 31 mark a key that was down and is now released; the low word is the repeat
    // count, 1.
    PostMessageA(target, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001));
    pumpEvents();
}

// Posted key messages do not change the thread's keyboard state, so Shift is set there directly;
// the high bit 0x80 means down.
void setShiftDown(bool down)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

// The Tab order is the order of creation among the controls with WS_TABSTOP: scan, stop, log. The
// label lacks that style and is passed over. The log is the hard case, as a multi-line edit
// control normally takes Tab and Enter for itself.
TEST_F(WindowPrimitives, TabGoesRoundTheControlsAndEnterOrEscDoNothing)
{
    SetFocus(window.scan);
    pressKey(GetFocus(), VK_TAB);
    EXPECT_EQ(GetFocus(), window.stop);
    pressKey(GetFocus(), VK_TAB);
    EXPECT_EQ(GetFocus(), window.log);
    pressKey(GetFocus(), VK_TAB);
    EXPECT_EQ(GetFocus(), window.scan) << "Tab is stuck in the log";

    setShiftDown(true);
    pressKey(GetFocus(), VK_TAB);
    setShiftDown(false);
    EXPECT_EQ(GetFocus(), window.log) << "Shift+Tab did not go back";

    for (const HWND focus : {window.log, window.scan, window.stop}) {
        SetFocus(focus);
        pressKey(focus, VK_RETURN);
        pressKey(focus, VK_ESCAPE);
    }
    drainMessages(); // a WM_CLOSE posted by a control would arrive now
    EXPECT_TRUE(record.clickedButtons.empty());
    EXPECT_EQ(record.closeRequests, 0);
}

// The call ends its process, so it runs in a child program, which leaves its finding in a file.
// The code 3000000000 is above 2147483647 and so needs all 32 bits of an exit code.
TEST(ExitProgram, DestroysTheMainWindowThenEndsWithTheCode)
{
    TestFolder folder;
    const std::string record = folder / "destroyed.txt";
    const ChildProcess child(programFolder() + "exit_child.exe", "\"" + record + "\" 3000000000");
    ASSERT_TRUE(child.waitForExit(10000));
    EXPECT_EQ(child.exitCode(), 3000000000u);
    // Read only after the child has ended, when nothing more can be written to the file.
    std::ifstream destroyed(record);
    std::stringstream state;
    state << destroyed.rdbuf();
    EXPECT_EQ(state.str(), "unbound") << "the main window was not destroyed, or still bound";
}

} // namespace
