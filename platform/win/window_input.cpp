#include "platform/win/window_input.h"

#include "platform/win/control_registry.h"

namespace {

// A press on the background or on a label drags the window: it is handed to
// the window as a press on its title bar, at the same screen point.
bool startDragging(const MSG& message)
{
    const HWND main = controlWindow(mainWindow);
    if (message.hwnd != main && !isLabelWindow(message.hwnd)) return false;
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
    const HWND main = controlWindow(mainWindow);
    if (message.hwnd != main && !IsChild(main, message.hwnd)) return false;
    const HWND focus = GetFocus();
    const bool backwards = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const HWND next = GetNextDlgTabItem(main, focus == main ? nullptr : focus, backwards);
    if (next != nullptr) SetFocus(next);
    return true;
}

} // namespace

bool translateWindowInput(MSG& message)
{
    if (controlWindow(mainWindow) == nullptr || message.hwnd == nullptr) return false;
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
