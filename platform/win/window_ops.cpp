#include "platform/window_ops.h"
#include "platform/win/window_ops_win.h"

#include "platform/win/com_apartment.h"
#include "platform/text_format.h"
#include "platform/win/log_writer.h"

void appendText(Control control, const std::string& text)
{
    appendToLog(controlWindow(control), text);
}

void setCaption(Control control, const std::string& text)
{
    const HWND window = controlWindow(control);
    switch (controlKind(control)) {
    case ControlKind::logBox:
        replaceLogText(window, text);
        return;
    case ControlKind::label:
        // A label keeps the caption itself (no call to the window server)
        // and shows it at the next frame.
        SetWindowTextA(window, text.c_str());
        holdCaptionForNextFrame(control);
        return;
    default:
        // Any other control repaints itself when its text changes.
        SetWindowTextA(window, text.c_str());
        return;
    }
}

void setCaptionJoined(Control control, std::initializer_list<std::string_view> parts)
{
    setCaption(control, concatText(parts));
}

void refreshControl(Control control)
{
    paintHeldCaption(control);
    UpdateWindow(controlWindow(control));
}

void pumpEvents()
{
    if (frameIsDue()) showFrame();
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
    const HWND main = controlWindow(mainWindow);
    // Whatever runs while the windows are destroyed finds no control left,
    // and nothing held back is written into a window about to go.
    unbindControls();
    if (main != nullptr) DestroyWindow(main);
    releaseComApartment();
    ExitProcess(exitCode);
}
