// messageBox as the user meets it: a second thread finds the box, reads it
// and closes it by pressing one of its buttons.

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/window_ops.h"
#include "tests/support/user_input.h"
#include "tests/support/wait_until.h"
#include "tests/win/test_window.h"

namespace {

// What the watcher thread reads off an open box. viewOf fills it and passes it to the handler,
// because the box is gone by the time messageBox returns.
struct BoxView {
    HWND box = nullptr;
    std::vector<int> buttons; // ids of the visible buttons
    bool questionIcon = false;
    bool topmost = false;
};

BOOL CALLBACK collectChild(HWND child, LPARAM view)
{
    auto& box = *reinterpret_cast<BoxView*>(view);
    char className[32] = {};
    GetClassNameA(child, className, sizeof className);
    // Hidden children are left out, so buttons holds what a user could press; returning TRUE keeps
    // the enumeration going.
    if (!IsWindowVisible(child)) return TRUE;
    if (lstrcmpiA(className, "Button") == 0) box.buttons.push_back(GetDlgCtrlID(child));
    // LoadIconA returns the shared handle of a system icon, so comparing handles is enough to
    // recognise the question mark.
    if (lstrcmpiA(className, "Static") == 0 &&
        reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0)) ==
            LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_QUESTION)))
        box.questionIcon = true;
    return TRUE;
}

BoxView viewOf(HWND box)
{
    BoxView view;
    view.box = box;
    view.topmost = (GetWindowLongA(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    EnumChildWindows(box, collectChild, reinterpret_cast<LPARAM>(&view));
    return view;
}

void pressButton(HWND box, int id)
{
    // SendMessageA waits until the thread that owns the box has handled the click, so the press is
    // done when this returns.
    SendMessageA(GetDlgItem(box, id), BM_CLICK, 0, 0);
}

// Shows the box on this thread; `handle` gets it on another thread, looked
// up by `caption`, and must close it. Returns messageBox's answer.
int showBox(const std::string& text, std::uint32_t flags, const std::optional<std::string>& caption,
            const std::string& expectedCaption, std::function<void(const BoxView&)> handle)
{
    // messageBox blocks the calling thread, so the watcher has to be running before the box opens.
    // It writes this flag and the calling thread reads it.
    std::atomic<bool> seen = false;
    std::thread watcher([&] {
        HWND box = nullptr;
        // Found as soon as it exists; read only once it is shown, when its
        // buttons and style are final.
        waitUntil([&] {
            box = FindWindowA("#32770", expectedCaption.c_str());
            return box != nullptr && IsWindowVisible(box);
        });
        if (box == nullptr) {
            // Not found under that caption: close whatever box is open.
            if (const HWND other = FindWindowA("#32770", nullptr)) {
                // Pressing the first visible button lets messageBox return, so a wrong caption
                // ends as the failed expectation on seen and not as a hang.
                const BoxView view = viewOf(other);
                if (!view.buttons.empty()) pressButton(other, view.buttons.front());
            }
            return;
        }
        seen = true;
        handle(viewOf(box));
    });
    // Blocks until the watcher closes the box. The watcher uses this function's locals and
    // parameters by reference, so it must be joined before they go out of scope.
    const int answer = messageBox(text, flags, caption);
    watcher.join();
    EXPECT_TRUE(seen) << "no box captioned " << expectedCaption;
    return answer;
}

TEST(ModalBox, AnswersMapToTheButtonPressed)
{
    // The answer is the Windows button id less one: IDOK is 1 and gives 0, IDNO is 7 and gives 6.
    // Each row's flags must include the button it presses, or GetDlgItem finds nothing to click.
    const struct {
        const char* label;
        std::uint32_t flags;
        int pressed;
        int answer;
    } rows[] = {
        {"OK", MB_OK, IDOK, 0},
        {"Cancel", MB_OKCANCEL, IDCANCEL, 1},
        {"Abort", MB_ABORTRETRYIGNORE, IDABORT, 2},
        {"Retry", MB_RETRYCANCEL, IDRETRY, 3},
        {"Ignore", MB_ABORTRETRYIGNORE, IDIGNORE, 4},
        {"Yes", MB_YESNO, IDYES, 5},
        {"No", MB_YESNO | MB_ICONQUESTION, IDNO, 6},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const int answer = showBox("按一个按钮", row.flags, "回答", "回答", [&](const BoxView& view) {
            pressButton(view.box, row.pressed);
        });
        EXPECT_EQ(answer, row.answer);
    }
}

TEST(ModalBox, DefaultCaptionAndTaskModality)
{
    // A window on the thread that shows the box; a task-modal box without an owner disables such
    // windows while it is open.
    TestWindow window;
    bool disabledWhileShown = false;
    const int answer = showBox("没有标题", MB_YESNO, std::nullopt, "信息：", [&](const BoxView& view) {
        // Must be read inside the handler, since the window is enabled again once the box has
        // closed.
        disabledWhileShown = !IsWindowEnabled(window.main);
        pressButton(view.box, IDYES);
    });
    EXPECT_EQ(answer, 5);
    EXPECT_TRUE(disabledWhileShown) << "the thread's windows stayed enabled";
    EXPECT_TRUE(IsWindowEnabled(window.main));
}

TEST(ModalBox, SystemModalFlagsArePassedUnchanged)
{
    TestWindow window;
    bool enabledWhileShown = false;
    // The opposite of the task-modal case: MB_SYSTEMMODAL alone leaves the thread's other windows
    // enabled, so a disabled window here would mean that MB_TASKMODAL had been added to the flags.
    const int answer = showBox("系统模式", MB_SYSTEMMODAL | MB_YESNO, "系统", "系统",
                               [&](const BoxView& view) {
                                   enabledWhileShown = IsWindowEnabled(window.main) != FALSE;
                                   pressButton(view.box, IDNO);
                               });
    EXPECT_EQ(answer, 6);
    EXPECT_TRUE(enabledWhileShown) << "task-modal flag added to a system-modal box";
}

// An always-on-top window with no owner, as the program's main window is.
HWND topmostWindowOverTheScreen()
{
    // Covers the whole primary screen, so a box that opened beneath it would be hidden wherever it
    // was placed.
    return CreateWindowExA(WS_EX_TOPMOST, "STATIC", "always on top", WS_POPUP | WS_VISIBLE, 0, 0,
                           GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
}

bool isAbove(HWND upper, HWND lower)
{
    // GW_HWNDNEXT steps to the next window below in the Z order, so lower is met only if it lies
    // beneath upper; reaching the bottom without meeting it gives false.
    for (HWND window = GetWindow(upper, GW_HWNDNEXT); window != nullptr;
         window = GetWindow(window, GW_HWNDNEXT))
        if (window == lower) return true;
    return false;
}

TEST(ModalBox, WarningBoxShowsOneOkAboveAnAlwaysOnTopWindowAndTakesARealClick)
{
    const HWND topmost = topmostWindowOverTheScreen();
    ASSERT_NE(topmost, nullptr);
    drainMessages();
    BoxView shown;
    bool aboveTopmost = false;
    bool closedByClick = false;
    const int answer = showBox("病毒清理有失败的！请去安全模式上再一次执行清理！", 46, std::nullopt,
                               "信息：", [&](const BoxView& view) {
        // Copied out because the view lasts only as long as the handler call, while the
        // expectations run after the box has closed.
        shown = view;
        aboveTopmost = isAbove(view.box, topmost);
        // BM_CLICK would reach the button even under another window; input at a screen position
        // goes to whichever window is on top there, which is the point of this test.
        clickAt(centreOf(GetDlgItem(view.box, IDOK)));
        closedByClick = waitUntil([&] { return !IsWindow(view.box); }, 5000);
        // If the click did not arrive, the button is pressed by message so that messageBox can
        // return. The answer is 0 either way, so closedByClick alone tells the two cases apart.
        if (!closedByClick) pressButton(view.box, IDOK);
    });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(shown.buttons, std::vector<int>{IDOK});
    EXPECT_TRUE(shown.questionIcon);
    EXPECT_TRUE(shown.topmost);
    EXPECT_TRUE(aboveTopmost) << "the box opened behind the always-on-top window";
    EXPECT_TRUE(closedByClick) << "a real click on OK did not reach the box";
    DestroyWindow(topmost);
}

} // namespace
