/*
 * Limits how often labels and held log text reach the screen. Callers mark a label with
 * holdCaptionForNextFrame; once frameIsDue says so, showFrame invalidates the marked ones and
 * restarts the interval. showPendingOutput does this without waiting for the log, and
 * paintPendingOutput also repaints at once.
 */
#include "platform/screen_frame_win.h"

#include <windows.h>

#include <array>

#include "platform/control_registry_win.h"
#include "platform/log_writer_win.h"

namespace {

constexpr DWORD frameIntervalMs = 33;
DWORD lastFrameTick = 0;
std::array<bool, controlCount> captionHeld{};

} // namespace

void holdCaptionForNextFrame(Control label)
{
    captionHeld[label] = true;
}

void releaseHeldCaption(Control label)
{
    const HWND window = controlWindow(label);
    // A label without a window keeps its mark for a later frame.
    if (!captionHeld[label] || window == nullptr) return;
    captionHeld[label] = false;
    // A label fills its own background when it paints.
    InvalidateRect(window, nullptr, FALSE);
}

bool frameIsDue()
{
    // Unsigned subtraction stays right when the tick count wraps to 0.
    return GetTickCount() - lastFrameTick >= frameIntervalMs;
}

namespace {

// Marks every changed label for repainting and starts the next frame.
void releaseHeldCaptions()
{
    for (int control = 0; control < controlCount; ++control) releaseHeldCaption(static_cast<Control>(control));
    lastFrameTick = GetTickCount();
}

} // namespace

void showFrame()
{
    writeHeldLogTextWhenDue();
    releaseHeldCaptions();
}

void showPendingOutput()
{
    writeHeldLogText();
    releaseHeldCaptions();
}

void paintPendingOutput()
{
    showPendingOutput();
    const HWND main = controlWindow(mainWindow);
    if (main != nullptr) RedrawWindow(main, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}
