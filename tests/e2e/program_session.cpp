/*
 * Launches the program under test, finds its window and controls from outside the process, and
 * works it with synthetic clicks and window messages. ProgramSession::start() has to succeed
 * first, since it fills the process, main window and control handles that the other methods use.
 * Top-level windows are found by findTopLevel, controls by matching the children's positions
 * against controlPlaces. Nothing here is told when the program changes: state is polled through
 * waitUntil, and messages go out with SendMessageTimeoutA.
 */
#include "tests/e2e/program_session.h"

#include "tests/support/user_input.h"

namespace {

// Long enough for a busy machine; a hung program fails instead of hanging.
constexpr DWORD sendLimitMs = 10000;
constexpr DWORD startLimitMs = 30000;
// Limits a whole press, and also the single message of deliverClick. It is longer than
// sendLimitMs, so one unanswered BM_GETSTATE takes at most 10 of the 15 seconds.
constexpr DWORD pressLimitMs = 15000;

// Criteria and result in one object, because EnumWindows hands its callback a single LPARAM. An
// empty caption or class name matches any window; found stays null without a match.
struct WindowSearch {
    DWORD processId;
    std::string caption;
    std::string className;
    HWND found = nullptr;
};

BOOL CALLBACK matchTopLevel(HWND window, LPARAM context)
{
    auto& search = *reinterpret_cast<WindowSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // TRUE tells EnumWindows to go on, so in this callback it means "not this one".
    if (owner != search.processId || !IsWindowVisible(window)) return TRUE;
    char caption[256] = {};
    // Captions beyond 255 bytes are cut and would not compare equal. The zeroed buffer makes a
    // failed read count as an empty caption.
    GetWindowTextA(window, caption, sizeof caption);
    if (!search.caption.empty() && search.caption != caption) return TRUE;
    if (!search.className.empty() && search.className != className(window)) return TRUE;
    // The first match wins. Stopping early makes EnumWindows itself return FALSE, which is why
    // findTopLevel goes by found and not by that result.
    search.found = window;
    return FALSE;
}

HWND findTopLevel(DWORD processId, const std::string& caption, const std::string& windowClass)
{
    WindowSearch search{processId, caption, windowClass};
    EnumWindows(matchTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

RECT clientRectOf(HWND child, HWND parent)
{
    RECT rect{};
    GetWindowRect(child, &rect);
    // Treats the rectangle as two points and moves both from screen to client coordinates. With
    // the parent's client origin at (300,200), a child at (303,204) comes out at (3,4), the scan
    // button's place.
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

struct ChildList {
    HWND parent;
    std::vector<HWND> children;
};

BOOL CALLBACK collectDirectChild(HWND window, LPARAM context)
{
    auto& list = *reinterpret_cast<ChildList*>(context);
    // EnumChildWindows also visits grandchildren; the parent test drops them, so a window nested
    // inside a control cannot be taken for a control.
    if (GetParent(window) == list.parent) list.children.push_back(window);
    return TRUE;
}

std::vector<HWND> directChildren(HWND parent)
{
    ChildList list{parent, {}};
    EnumChildWindows(parent, collectDirectChild, reinterpret_cast<LPARAM>(&list));
    return list.children;
}

} // namespace

std::string className(HWND window)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::vector<HWND> childWindowsOfClass(HWND parent, const std::string& wanted)
{
    std::vector<HWND> found;
    for (HWND child : directChildren(parent))
        if (className(child) == wanted) found.push_back(child);
    return found;
}

testing::AssertionResult startFromDriveQ(const std::string& fileName, ChildProcess& started)
{
    // Replaces what the caller's object held, also when the launch fails, so the error below
    // belongs to this attempt.
    started = ChildProcess("q:\\" + fileName, "", "q:\\");
    if (!started.started())
        return testing::AssertionFailure() << "could not start q:\\" << fileName << ", error " << started.startError();
    return testing::AssertionSuccess();
}

HWND waitForProgramWindow(const ChildProcess& program, DWORD limitMs)
{
    HWND window = nullptr;
    // The lambda stores each look's result, so window is null if the limit passes without a find.
    waitUntil([&] { return (window = findTopLevel(program.id(), windowCaption, "")) != nullptr; }, limitMs, 0);
    return window;
}

testing::AssertionResult ProgramSession::start()
{
    if (auto started = startFromDriveQ("cadclean.exe", process_); !started) return started;
    const bool shown = waitUntil(
        [&] {
            // Ends the wait at once when the program dies early. The wait then reports success, so
            // running() has to be tested before shown below.
            if (!process_.running()) return true;
            mainWindow_ = findTopLevel(process_.id(), windowCaption, "");
            if (!mainWindow_) return false;
            // Every control in its place, found by its top-left corner.
            const std::vector<HWND> children = directChildren(mainWindow_);
            for (std::size_t i = 0; i < controlPlaces.size(); ++i) {
                // Cleared in every round, so a handle from an earlier poll is not kept for a
                // control that is gone.
                controls_[i] = nullptr;
                for (HWND child : children) {
                    const RECT rect = clientRectOf(child, mainWindow_);
                    // Size is not compared: a control of the wrong size is still found here, and
                    // the layout test reports it.
                    if (rect.left == controlPlaces[i].clientRect.left &&
                        rect.top == controlPlaces[i].clientRect.top)
                        controls_[i] = child;
                }
                if (!controls_[i]) return false;
            }
            return true;
        },
        startLimitMs);
    if (!process_.running())
        return testing::AssertionFailure() << "the program ended before its window was up, with exit code "
                                           << process_.exitCode();
    if (!shown) {
        if (!mainWindow_) return testing::AssertionFailure() << "the program's window did not appear";
        std::string missing;
        for (std::size_t i = 0; i < controlPlaces.size(); ++i)
            if (!controls_[i]) missing += std::string(" ") + controlPlaces[i].name;
        return testing::AssertionFailure() << "no control found at the place of" << missing;
    }
    // Clicks that come while the window is still being built are dropped.
    if (!process_.waitForInputIdle(startLimitMs))
        return testing::AssertionFailure() << "the program never waited for input";
    return testing::AssertionSuccess();
}

// Relies on controls_ and controlPlaces sharing their indexes. The table is searched, so its order
// need not follow the enum's.
HWND ProgramSession::control(ProgramControl which) const
{
    for (std::size_t i = 0; i < controlPlaces.size(); ++i)
        if (controlPlaces[i].control == which) return controls_[i];
    return nullptr;
}

std::string ProgramSession::text(ProgramControl which) const
{
    return windowText(control(which));
}

namespace {

// Focus and mouse capture belong to a thread's input state, so the program's window thread is
// asked; GetFocus would only answer for the test's own thread. cbSize must be set or the call
// fails, and a failure yields null handles.
GUITHREADINFO inputState(HWND window)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return GUITHREADINFO{};
    return info;
}

} // namespace

HWND ProgramSession::focusedWindow() const
{
    return inputState(mainWindow_).hwndFocus;
}

HWND ProgramSession::mouseHolder() const
{
    return inputState(mainWindow_).hwndCapture;
}

testing::AssertionResult ProgramSession::press(ProgramControl button)
{
    const HWND target = control(button);
    // The press counts as handled once the button has the focus and is no
    // longer pushed in; with the focus already there that would hold before
    // the press arrives, so the focus goes to the log first.
    if (focusedWindow() == target) {
        clickAt(centreOf(control(ProgramControl::logBox)));
        if (!waitUntil([&] { return focusedWindow() == control(ProgramControl::logBox); }, pressLimitMs))
            return testing::AssertionFailure() << "a click on the log did not give it the focus";
    }
    clickAt(centreOf(target));
    const bool handled = waitUntil(
        [&] {
            // BM_GETSTATE is answered only when the program's thread takes messages. During a
            // click handler that takes none the wait goes on, so a reply without BST_PUSHED comes
            // after the handler, or from a scan that reads input itself. A timed-out send counts
            // as not handled yet.
            if (focusedWindow() != target) return false;
            DWORD_PTR state = 0;
            return SendMessageTimeoutA(target, BM_GETSTATE, 0, 0, SMTO_NORMAL, sendLimitMs, &state) &&
                   !(state & BST_PUSHED);
        },
        pressLimitMs);
    if (!handled) {
        // Read again for the message; it stays 0 if the program does not answer.
        DWORD_PTR state = 0;
        SendMessageTimeoutA(target, BM_GETSTATE, 0, 0, SMTO_NORMAL, sendLimitMs, &state);
        const HWND focus = focusedWindow();
        return testing::AssertionFailure()
               << "the button did not take the click: the focus is on a window of class \""
               << (focus ? className(focus) : "(none)") << "\", button state " << state;
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult ProgramSession::deliverClick(ProgramControl button)
{
    const HWND target = control(button);
    DWORD_PTR result = 0;
    // Sends the parent what a clicked button would send: control id in the low word, BN_CLICKED in
    // the high word, button handle in lParam. The call returns after the handler, so one that
    // outlasts pressLimitMs gives a failure although the click arrived.
    if (!SendMessageTimeoutA(mainWindow_, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(target), BN_CLICKED),
                             reinterpret_cast<LPARAM>(target), SMTO_NORMAL, pressLimitMs, &result))
        return testing::AssertionFailure() << "the window did not handle the click, error " << GetLastError();
    return testing::AssertionSuccess();
}

std::optional<RECT> ProgramSession::closeBoxRect() const
{
    // WM_NCHITTEST takes screen coordinates. No answer within the limit counts as a miss.
    const auto isCloseBox = [&](LONG x, LONG y) {
        DWORD_PTR hit = 0;
        return SendMessageTimeoutA(mainWindow_, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_NORMAL, sendLimitMs,
                                   &hit) &&
               hit == HTCLOSE;
    };
    // The close box is wherever the window says it is: the first point of
    // the title bar, from the right, that hit-tests as the close box, grown
    // to the box's edges.
    RECT frame{};
    GetWindowRect(mainWindow_, &frame);
    // For a frame of (279,220)-(745,547) this tries rows 222 to 258 and, in each, columns 743 down
    // to 667.
    for (LONG y = frame.top + 2; y < frame.top + 40; y += 2)
        for (LONG x = frame.right - 2; x > frame.right - 80; x -= 2) {
            if (!isCloseBox(x, y)) continue;
            // Starts as one pixel. Right and bottom are exclusive, so growth tests box.right
            // itself but box.left - 1: hits in columns 725 to 740 give left 725 and right 741.
            RECT box{x, y, x + 1, y + 1};
            while (isCloseBox(box.left - 1, y)) --box.left;
            while (isCloseBox(box.right, y)) ++box.right;
            while (isCloseBox(x, box.top - 1)) --box.top;
            while (isCloseBox(x, box.bottom)) ++box.bottom;
            return box;
        }
    return std::nullopt;
}

testing::AssertionResult ProgramSession::clickCloseBox()
{
    const std::optional<RECT> box = closeBoxRect();
    if (!box) return testing::AssertionFailure() << "no close box on the title bar";
    clickAt({(box->left + box->right) / 2, (box->top + box->bottom) / 2});
    return testing::AssertionSuccess();
}

HWND ProgramSession::messageBoxWindow() const
{
    // "#32770" is the system's dialog class, which message boxes use. The caption is left open, so
    // any visible dialog of the process matches.
    return findTopLevel(process_.id(), "", "#32770");
}
