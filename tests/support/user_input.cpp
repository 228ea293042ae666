#include "tests/support/user_input.h"

#include "tests/support/wait_until.h"

namespace {

// Each event carries its own place on the screen (absolute, in the
// 0..65535 range of SendInput), so that no pointer motion arriving in
// between can move the press elsewhere.
INPUT mouseEvent(POINT at, DWORD flags)
{
    const LONG width = GetSystemMetrics(SM_CXSCREEN);
    const LONG height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = (at.x * 65536 + width - 1) / width;
    input.mi.dy = (at.y * 65536 + height - 1) / height;
    input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    return input;
}

bool pointerAt(POINT at)
{
    POINT now{};
    return GetCursorPos(&now) && now.x == at.x && now.y == at.y;
}

} // namespace

bool movePointerTo(POINT screenPoint)
{
    INPUT move = mouseEvent(screenPoint, 0);
    // Sent again until the pointer is there: a late motion from the X
    // server can move it back.
    return waitUntil([&] {
        if (pointerAt(screenPoint)) return true;
        SendInput(1, &move, sizeof move);
        return false;
    });
}

void jumpAndClickAt(POINT screenPoint)
{
    INPUT press[] = {mouseEvent(screenPoint, MOUSEEVENTF_LEFTDOWN), mouseEvent(screenPoint, MOUSEEVENTF_LEFTUP)};
    SendInput(2, press, sizeof press[0]);
}

void clickAt(POINT screenPoint)
{
    // The pointer arrives first, as a hand brings it, so the target sees
    // it before the button goes down.
    movePointerTo(screenPoint);
    Sleep(30);
    jumpAndClickAt(screenPoint);
}

POINT centreOf(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}
