#include "ui/window/start_up.h"

#include "platform/win/com_apartment.h"
#include "platform/window_ops.h"
#include "platform/win/window_ops_win.h"

namespace {

constexpr char windowFailureText[] = "程序窗口创建失败，无法运行！";
constexpr std::uint32_t errorIconFlag = MB_ICONERROR;

// A drive without a medium must fail a search quietly instead of asking
// the user to insert a disk, for the whole life of the process.
void silenceDriveErrors()
{
    const UINT inheritedMode = SetErrorMode(0);
    SetErrorMode(inheritedMode | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

int runEventLoop()
{
    MSG message{};
    for (;;) {
        // Before waiting, the screen is brought up to date: a scan that has
        // just ended may have left output for the next frame.
        if (!PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) showPendingOutput();
        if (GetMessageA(&message, nullptr, 0, 0) <= 0) break;
        if (translateWindowInput(message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}

} // namespace

int runProgram(HINSTANCE instance, const MainWindowHandlers& handlers)
{
    silenceDriveErrors();
    // The home link opens its address through the shell, which wants COM.
    startComApartment();
    const HWND window = buildMainWindow(instance);
    if (window == nullptr) {
        messageBox(windowFailureText, errorIconFlag);
        return -1;
    }
    // Clicks that came in while the window was being built are delivered
    // to their controls now, while no handler is connected to act on them.
    pumpEvents();
    connectMainWindowHandlers(window, handlers);
    handlers.created();
    handlers.sizeChanged();
    return runEventLoop();
}
