#include "ui/label_control_win.h"

#include <string>

#include "ui/window_class_win.h"

namespace {

constexpr char labelClassName[] = "CadCleanLabel";

// The text colour lives in the window's one extra slot.
constexpr int textColourSlot = 0;

void paintLabel(HWND label, HDC dc, const RECT& area)
{
    RECT client{};
    GetClientRect(label, &client);
    RECT fill{};
    if (IntersectRect(&fill, &area, &client)) FillRect(dc, &fill, GetSysColorBrush(COLOR_BTNFACE));

    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(label)) + 1, '\0');
    const int length = GetWindowTextA(label, text.data(), static_cast<int>(text.size()));
    const HGDIOBJ previousFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, static_cast<COLORREF>(GetWindowLongPtrA(label, textColourSlot)));
    DrawTextA(dc, text.data(), length, &client, DT_SINGLELINE | DT_LEFT | DT_VCENTER);
    SelectObject(dc, previousFont);
}

LRESULT CALLBACK labelProcedure(HWND label, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE: {
        const auto* creation = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(label, textColourSlot, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
        break;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        const HDC dc = BeginPaint(label, &paint);
        paintLabel(label, dc, paint.rcPaint);
        EndPaint(label, &paint);
        return 0;
    }
    case WM_PRINTCLIENT: {
        RECT client{};
        GetClientRect(label, &client);
        paintLabel(label, reinterpret_cast<HDC>(wParam), client);
        return 0;
    }
    case WM_ERASEBKGND:
        // Painting fills the background itself; erasing first would flicker
        // on every caption change during a scan.
        return 1;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(GetStockObject(DEFAULT_GUI_FONT));
    default:
        // A press is left alone: the message loop turns a press on a label
        // into a drag of the whole window before it gets here.
        break;
    }
    return DefWindowProcA(label, message, wParam, lParam);
}

} // namespace

HWND createLabel(HWND parent, int id, const ControlLayout& layout)
{
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(parent, GWLP_HINSTANCE));
    if (!registerWindowClass(instance, {labelClassName, labelProcedure, 1})) return nullptr;
    const COLORREF colour = RGB(layout.textColour.red, layout.textColour.green, layout.textColour.blue);
    return CreateWindowExA(0, labelClassName, layout.initialText, WS_CHILD | WS_VISIBLE, layout.left, layout.top,
                           layout.width, layout.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           instance, reinterpret_cast<void*>(static_cast<INT_PTR>(colour)));
}
