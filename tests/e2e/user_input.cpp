#include "tests/e2e/user_input.h"

namespace {

void sendMouse(DWORD flags)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof input);
}

} // namespace

void clickAt(POINT screenPoint)
{
    SetCursorPos(screenPoint.x, screenPoint.y);
    // A small pause between the events, as a hand makes, so that the
    // target sees the pointer arrive before the button goes down.
    Sleep(30);
    sendMouse(MOUSEEVENTF_LEFTDOWN);
    Sleep(30);
    sendMouse(MOUSEEVENTF_LEFTUP);
}

POINT centreOf(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}
