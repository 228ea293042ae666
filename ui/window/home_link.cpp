#include "ui/window/home_link.h"

#include <memory>
#include <string>
#include <type_traits>

#include "ui/window/address_opener.h"
#include "ui/window/child_control.h"
#include "ui/window/settings.h"

namespace {

constexpr char linkClassName[] = "CadCleanLink";

// Per-window state in the window's extra slots.
constexpr int normalColourSlot = 0;
constexpr int hoverSlot = sizeof(LONG_PTR);
constexpr int visitedSlot = 2 * sizeof(LONG_PTR);
constexpr int pressedSlot = 3 * sizeof(LONG_PTR);
constexpr int slotCount = 4;

// The normal colour doubles as the visited one.
constexpr COLORREF hoverColour = colorRefOf(linkHoverColour);

struct FontDeleter {
    void operator()(HFONT font) const { DeleteObject(font); }
};
using OwnedFont = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

HFONT linkFont()
{
    static const OwnedFont font(CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, TRUE, FALSE, GB2312_CHARSET,
                                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                            DEFAULT_PITCH | FF_DONTCARE, "宋体"));
    return font.get();
}

bool slotSet(HWND link, int slot) { return GetWindowLongPtrA(link, slot) != 0; }

void setSlot(HWND link, int slot, bool on)
{
    if (slotSet(link, slot) == on) return;
    SetWindowLongPtrA(link, slot, on ? 1 : 0);
    InvalidateRect(link, nullptr, FALSE);
}

void paintLink(HWND link, HDC dc)
{
    RECT client{};
    GetClientRect(link, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));

    std::string address(static_cast<std::size_t>(GetWindowTextLengthA(link)) + 1, '\0');
    const int length = GetWindowTextA(link, address.data(), static_cast<int>(address.size()));
    const HGDIOBJ previousFont = SelectObject(dc, linkFont());
    SetBkMode(dc, TRANSPARENT);
    const auto normalColour = static_cast<COLORREF>(GetWindowLongPtrA(link, normalColourSlot));
    SetTextColor(dc, slotSet(link, hoverSlot) ? hoverColour : normalColour);
    DrawTextA(dc, address.data(), length, &client, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    SelectObject(dc, previousFont);
}

POINT pointOf(LPARAM lParam) { return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }

bool isOverLink(HWND link, POINT pointer)
{
    RECT client{};
    GetClientRect(link, &client);
    return PtInRect(&client, pointer) != FALSE;
}

// The pointer is followed by holding the mouse while it is over the link:
// the first move over it captures, the first move off it lets go.
void trackPointer(HWND link, POINT pointer)
{
    const bool over = isOverLink(link, pointer);
    if (over && !slotSet(link, hoverSlot)) {
        SetCapture(link);
        setSlot(link, hoverSlot, true);
    } else if (!over && slotSet(link, hoverSlot)) {
        ReleaseCapture();
    }
}

// A button message as the window under the pointer would have had it
// without the link holding the mouse: in its client area, or on its frame,
// title bar or close box as the non-client message of that place.
struct ButtonMessages {
    UINT client;
    UINT nonClient;
};
constexpr ButtonMessages pressMessages{WM_LBUTTONDOWN, WM_NCLBUTTONDOWN};
constexpr ButtonMessages releaseMessages{WM_LBUTTONUP, WM_NCLBUTTONUP};

// Holding the mouse, the link is sent the presses and releases made
// anywhere, also on Stop or the close box while the pointer has just left
// the link. One that is not over the link goes on to the window of ours
// under the pointer, through the queue so that the window's own input
// handling sees it too; over another program's window it goes nowhere.
void passOn(HWND link, ButtonMessages messages, WPARAM keys, POINT pointer)
{
    POINT screen = pointer;
    ClientToScreen(link, &screen);
    const HWND target = WindowFromPoint(screen);
    if (target == nullptr || target == link || GetWindowThreadProcessId(target, nullptr) != GetCurrentThreadId())
        return;
    const LPARAM screenPoint = MAKELPARAM(screen.x, screen.y);
    const LRESULT place = SendMessageA(target, WM_NCHITTEST, 0, screenPoint);
    if (place == HTCLIENT) {
        POINT client = screen;
        ScreenToClient(target, &client);
        PostMessageA(target, messages.client, keys, MAKELPARAM(client.x, client.y));
    } else if (place != HTNOWHERE && place != HTERROR && place != HTTRANSPARENT) {
        PostMessageA(target, messages.nonClient, static_cast<WPARAM>(place), screenPoint);
    }
}

// The address opens on the press, at once: the release does not matter.
void onPress(HWND link, WPARAM keys, POINT pointer)
{
    if (!isOverLink(link, pointer)) {
        ReleaseCapture();
        passOn(link, pressMessages, keys, pointer);
        return;
    }
    trackPointer(link, pointer);
    setSlot(link, pressedSlot, true);
    // The shown text is anybody's to change with WM_SETTEXT; what opens is
    // only ever our own address.
    if (openAddress(homeAddress)) setSlot(link, visitedSlot, true);
}

void onRelease(HWND link, WPARAM keys, POINT pointer)
{
    const bool pressedHere = slotSet(link, pressedSlot);
    setSlot(link, pressedSlot, false);
    // A release follows its press: that of a press on the link ends here.
    if (!pressedHere && !isOverLink(link, pointer)) passOn(link, releaseMessages, keys, pointer);
}

LRESULT CALLBACK linkProcedure(HWND link, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE: {
        const auto* creation = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(link, normalColourSlot, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
        break;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        const HDC dc = BeginPaint(link, &paint);
        paintLink(link, dc);
        EndPaint(link, &paint);
        return 0;
    }
    case WM_PRINTCLIENT:
        paintLink(link, reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(linkFont());
    case WM_MOUSEMOVE:
        trackPointer(link, pointOf(lParam));
        return 0;
    case WM_CAPTURECHANGED:
        // Whoever took the mouse, be it our own move off the link or a
        // window that opened meanwhile, the pointer is no longer followed
        // and the release of a press on the link will not come here.
        setSlot(link, hoverSlot, false);
        setSlot(link, pressedSlot, false);
        return 0;
    case WM_LBUTTONDOWN:
        onPress(link, wParam, pointOf(lParam));
        return 0;
    case WM_LBUTTONUP:
        onRelease(link, wParam, pointOf(lParam));
        return 0;
    default:
        break;
    }
    return DefWindowProcA(link, message, wParam, lParam);
}

} // namespace

HWND createHomeLink(HWND parent, const ControlLayout& layout)
{
    if (linkFont() == nullptr) return nullptr;
    return createSelfDrawnControl(parent, {linkClassName, linkProcedure, slotCount, IDC_HAND}, layout);
}
