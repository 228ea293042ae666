#include "ui/window/label_control.h"

#include <algorithm>
#include <map>
#include <string>

#include "ui/window/child_control.h"

namespace {

constexpr char labelClassName[] = "CadCleanLabel";

// The text colour lives in the window's one extra slot.
constexpr int textColourSlot = 0;

// Each label's caption, kept here rather than by the window server: a scan
// rewrites two captions per file, and a round trip to the server for each
// would cost more than the file's own search. Anyone who asks a label for
// its text (WM_GETTEXT, from this process or another) gets this copy.
std::map<HWND, std::string> labelCaptions;

const char* textOrEmpty(LPARAM text)
{
    return text != 0 ? reinterpret_cast<const char*>(text) : "";
}

LRESULT copyCaption(const std::string& caption, WPARAM bufferSize, LPARAM buffer)
{
    if (bufferSize == 0 || buffer == 0) return 0;
    const std::size_t copied = std::min<std::size_t>(caption.size(), bufferSize - 1);
    char* const out = reinterpret_cast<char*>(buffer);
    caption.copy(out, copied);
    out[copied] = '\0';
    return static_cast<LRESULT>(copied);
}

void paintLabel(HWND label, HDC dc, const RECT& area)
{
    RECT client{};
    GetClientRect(label, &client);
    RECT fill{};
    if (IntersectRect(&fill, &area, &client)) FillRect(dc, &fill, GetSysColorBrush(COLOR_BTNFACE));

    const std::string& caption = labelCaptions[label];
    const HGDIOBJ previousFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, static_cast<COLORREF>(GetWindowLongPtrA(label, textColourSlot)));
    DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &client, DT_SINGLELINE | DT_LEFT | DT_VCENTER);
    SelectObject(dc, previousFont);
}

LRESULT CALLBACK labelProcedure(HWND label, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE: {
        const auto* creation = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(label, textColourSlot, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
        labelCaptions[label] = textOrEmpty(reinterpret_cast<LPARAM>(creation->lpszName));
        break;
    }
    case WM_NCDESTROY:
        labelCaptions.erase(label);
        break;
    case WM_SETTEXT:
        labelCaptions[label] = textOrEmpty(lParam);
        return TRUE;
    case WM_GETTEXT:
        return copyCaption(labelCaptions[label], wParam, lParam);
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(labelCaptions[label].size());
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

HWND createLabel(HWND parent, const ControlLayout& layout)
{
    return createSelfDrawnControl(parent, {labelClassName, labelProcedure, 1}, layout);
}
