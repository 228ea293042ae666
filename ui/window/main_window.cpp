#include "ui/window/main_window.h"

#include "platform/win/window_ops_win.h"
#include "ui/window/child_control.h"
#include "ui/window/home_link.h"
#include "ui/window/label_control.h"
#include "ui/window/log_box.h"
#include "ui/window/main_window_layout.h"
#include "ui/window/resources/resource_ids.h"

namespace {

constexpr char mainWindowClassName[] = "CadCleanMainWindow";

// Extra slots of the main window: the connected handlers, the control
// that had the keyboard focus when the window was last deactivated, and
// whether a close was asked for before the handlers were connected.
constexpr int handlersSlot = 0;
constexpr int savedFocusSlot = sizeof(LONG_PTR);
constexpr int closeKeptSlot = 2 * sizeof(LONG_PTR);
constexpr int slotCount = 3;

// WS_CLIPCHILDREN: a repaint of the window must not paint over the labels,
// which draw themselves.
constexpr DWORD mainWindowStyle = WS_DLGFRAME | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD pushButtonStyle = WS_TABSTOP | BS_PUSHBUTTON | BS_CENTER | BS_VCENTER | BS_MULTILINE;
constexpr DWORD logBoxStyle =
    WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_LEFT | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | ES_READONLY;

const MainWindowHandlers* connectedHandlers(HWND window)
{
    return reinterpret_cast<const MainWindowHandlers*>(GetWindowLongPtrA(window, handlersSlot));
}

// The log stays blue on white also while it is read-only, when it asks
// for the colours of a static control rather than of an edit control.
LRESULT logBoxColours(HDC dc)
{
    SetTextColor(dc, colorRefOf(logTextColour));
    SetBkColor(dc, colorRefOf(logBackgroundColour));
    return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
}

void onButtonClicked(const MainWindowHandlers& handlers, int id)
{
    if (id == controlId(scanButton)) handlers.scanClicked();
    if (id == controlId(stopButton)) handlers.stopClicked();
}

// No dialog manager keeps the keyboard focus on a control for us, so the
// window does what one would: remember the control on deactivation and
// give the focus back to it whenever the window is activated or focused
// itself. Otherwise Tab and Space would go dead after switching to another
// program and back, or after minimising and restoring.
void saveFocus(HWND window)
{
    const HWND focus = GetFocus();
    if (focus != nullptr && IsChild(window, focus))
        SetWindowLongPtrA(window, savedFocusSlot, reinterpret_cast<LONG_PTR>(focus));
}

void restoreFocus(HWND window)
{
    // A minimised window keeps no control focused: keys must not click a
    // button nobody sees.
    if (IsIconic(window)) return;
    auto focus = reinterpret_cast<HWND>(GetWindowLongPtrA(window, savedFocusSlot));
    if (focus == nullptr || !IsChild(window, focus)) focus = GetDlgItem(window, controlId(scanButton));
    SetFocus(focus);
}

LRESULT CALLBACK mainWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const MainWindowHandlers* handlers = connectedHandlers(window);
    switch (message) {
    case WM_CLOSE:
        // The handler ends the process; nothing closes the window itself.
        // A close that comes while the window is still being built is kept
        // for the handler: unlike a click, it must never be lost.
        if (handlers != nullptr)
            handlers->closeRequested();
        else
            SetWindowLongPtrA(window, closeKeptSlot, 1);
        return 0;
    case WM_COMMAND:
        if (handlers != nullptr && HIWORD(wParam) == BN_CLICKED) onButtonClicked(*handlers, LOWORD(wParam));
        return 0;
    case WM_SIZE:
        if (handlers != nullptr) handlers->sizeChanged();
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
        if (GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == controlId(logBox))
            return logBoxColours(reinterpret_cast<HDC>(wParam));
        break;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE)
            saveFocus(window);
        else
            restoreFocus(window);
        return 0;
    case WM_SETFOCUS:
        restoreFocus(window);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

bool registerMainWindowClass(HINSTANCE instance)
{
    return registerWindowClass(instance, {mainWindowClassName, mainWindowProcedure, slotCount, IDC_ARROW,
                                          reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), programIconId});
}

void useGuiFont(HWND control)
{
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
}

HWND createSystemControl(HWND parent, const char* className, DWORD style, const ControlLayout& layout)
{
    const HWND control = createChildControl(parent, className, style, layout);
    if (control != nullptr) useGuiFont(control);
    return control;
}

HWND createControl(HWND parent, const ControlLayout& layout)
{
    switch (layout.kind) {
    case ControlKind::label:
        return createLabel(parent, layout);
    case ControlKind::link:
        return createHomeLink(parent, layout);
    case ControlKind::pushButton:
        return createSystemControl(parent, "BUTTON", pushButtonStyle, layout);
    case ControlKind::frame:
        // The window itself, never one of its controls.
        return nullptr;
    case ControlKind::logBox: {
        const HWND box = createLogBox(parent, logBoxStyle, layout);
        if (box == nullptr) return nullptr;
        useGuiFont(box);
        // 0 lifts the limit to the largest the control allows: a long scan
        // writes far more than the default 30,000 characters.
        SendMessageA(box, EM_LIMITTEXT, 0, 0);
        SendMessageA(box, EM_SETSEL, 0, 0);
        SendMessageA(box, EM_SCROLLCARET, 0, 0);
        return box;
    }
    }
    return nullptr;
}

// Builds what the window is made of; a failure leaves the window to be
// destroyed by the caller.
bool buildControls(HWND window)
{
    for (const ControlLayout& layout : controlLayouts) {
        const HWND control = createControl(window, layout);
        if (control == nullptr) return false;
        bindControl(layout.control, control, layout.kind);
    }
    return true;
}

} // namespace

HWND buildMainWindow(HINSTANCE instance)
{
    if (!registerMainWindowClass(instance)) return nullptr;
    const int left = (GetSystemMetrics(SM_CXSCREEN) - mainWindowWidth) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - mainWindowHeight) / 2;
    const HWND window = CreateWindowExA(WS_EX_APPWINDOW, mainWindowClassName, mainWindowCaption, mainWindowStyle,
                                        left, top, mainWindowWidth, mainWindowHeight, nullptr, nullptr, instance,
                                        nullptr);
    if (window == nullptr) return nullptr;
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (!buildControls(window)) {
        DestroyWindow(window);
        return nullptr;
    }
    bindControl(mainWindow, window, ControlKind::frame);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    return window;
}

void connectMainWindowHandlers(HWND window, const MainWindowHandlers& handlers)
{
    SetWindowLongPtrA(window, handlersSlot, reinterpret_cast<LONG_PTR>(&handlers));
    if (SetWindowLongPtrA(window, closeKeptSlot, 0) != 0) PostMessageA(window, WM_CLOSE, 0, 0);
}
