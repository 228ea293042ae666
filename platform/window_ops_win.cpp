#include "platform/window_ops.h"
#include "platform/window_ops_win.h"

#include <array>

#include "platform/com_apartment_win.h"
#include "platform/log_writer_win.h"

namespace {

// Filled by the window's builder; every control lives until the process ends.
std::array<HWND, controlCount> controlWindows{};

// A scan changes two captions per file and may append to the log many
// times a second; the screen is brought up to date at most once a display
// frame (about 30 times a second) instead of at every change.
constexpr DWORD frameIntervalMs = 33;
DWORD lastFrameTick = 0;
std::array<bool, controlCount> repaintDue{};

constexpr std::array labelControls{statusLabel, filesLabel, cleanedLabel, failedLabel,
                                   creditLabel};

bool isLabel(HWND window)
{
    for (const Control label : labelControls)
        if (window == controlWindows[label]) return true;
    return false;
}

// A press on the background or on a label drags the window: it is handed to
// the window as a press on its title bar, at the same screen point.
bool startDragging(const MSG& message)
{
    const HWND main = controlWindows[mainWindow];
    if (message.hwnd != main && !isLabel(message.hwnd)) return false;
    PostMessageA(main, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(message.pt.x, message.pt.y));
    return true;
}

// Tab and Shift+Tab go round the controls with WS_TABSTOP. The dialog
// manager (IsDialogMessage) is not used for this: on a window that is not a
// dialog it turns Enter into a click of the focused button and Esc into
// IDCANCEL, it leaves Tab to a multi-line edit, which keeps the focus, and
// it puts that edit into dialog mode, in which Esc posts WM_CLOSE to the
// edit's parent and would end the program.
bool moveFocus(const MSG& message)
{
    const HWND main = controlWindows[mainWindow];
    if (message.hwnd != main && !IsChild(main, message.hwnd)) return false;
    const HWND focus = GetFocus();
    const bool backwards = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const HWND next = GetNextDlgTabItem(main, focus == main ? nullptr : focus, backwards);
    if (next != nullptr) SetFocus(next);
    return true;
}

// A label whose caption changed since it last painted is handed to the
// window for repainting.
void markChangedCaption(Control control)
{
    if (!repaintDue[control] || controlWindows[control] == nullptr) return;
    repaintDue[control] = false;
    // A label fills its own background when it paints.
    InvalidateRect(controlWindows[control], nullptr, FALSE);
}

} // namespace

void bindControl(Control control, HWND window)
{
    controlWindows[control] = window;
    repaintDue[control] = false;
    if (control == logBox) attachLogWriter(window);
}

HWND controlWindow(Control control)
{
    return controlWindows[control];
}

bool translateWindowInput(MSG& message)
{
    if (controlWindows[mainWindow] == nullptr || message.hwnd == nullptr) return false;
    switch (message.message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return startDragging(message);
    case WM_KEYDOWN:
        return message.wParam == VK_TAB && moveFocus(message);
    default:
        return false;
    }
}

void showPendingOutput()
{
    writeHeldLogText();
    for (std::size_t control = 0; control < controlCount; ++control)
        markChangedCaption(static_cast<Control>(control));
    lastFrameTick = GetTickCount();
}

void paintPendingOutput()
{
    showPendingOutput();
    const HWND main = controlWindows[mainWindow];
    if (main != nullptr) RedrawWindow(main, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void appendText(Control control, const std::string& text)
{
    appendToLog(controlWindows[control], text);
}

void setCaption(Control control, const std::string& text)
{
    const HWND window = controlWindows[control];
    if (control == logBox) {
        replaceLogText(window, text);
        return;
    }
    // A label keeps the caption itself (no call to the window server) and
    // shows it at the next frame.
    SetWindowTextA(window, text.c_str());
    repaintDue[control] = true;
}

void refreshControl(Control control)
{
    markChangedCaption(control);
    UpdateWindow(controlWindows[control]);
}

void pumpEvents()
{
    if (GetTickCount() - lastFrameTick >= frameIntervalMs) showPendingOutput();
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE) && message.message != WM_QUIT) {
        const BOOL taken = GetMessageA(&message, nullptr, 0, 0);
        if (taken <= 0) {
            // A WM_QUIT that arrived after the look is for the main loop.
            if (taken == 0) PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        if (translateWindowInput(message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void exitProgram(std::uint32_t exitCode)
{
    showPendingOutput();
    const HWND main = controlWindows[mainWindow];
    // Whatever runs while the windows are destroyed finds no control left.
    controlWindows.fill(nullptr);
    if (main != nullptr) DestroyWindow(main);
    releaseComApartment();
    ExitProcess(exitCode);
}
