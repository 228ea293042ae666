#include "platform/win/screen_frame.h"

#include <windows.h>

#include <array>

#include "platform/win/control_registry.h"
#include "platform/win/log_writer.h"

namespace {

DWORD lastFrameTick = 0;
std::array<bool, controlCount> captionHeld{};

} // namespace

void holdCaptionForNextFrame(Control label)
{
    captionHeld[label] = true;
}

// Deliberately not by invalidating the label and letting a WM_PAINT draw
// it: under Wine that round of BeginPaint, EndPaint and the update region
// kept by the server costs some 0.4 ms, a window DC and WM_PRINTCLIENT
// about 0.06 ms, and a scan paints a label twice a frame and once more for
// every infection. What the screen shows is the same, and at once. A label
// fills its own background when it paints.
void paintHeldCaption(Control label)
{
    const HWND window = controlWindow(label);
    if (!captionHeld[label] || window == nullptr) return;
    captionHeld[label] = false;
    const HDC dc = GetDC(window);
    if (dc == nullptr) return;
    SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    ReleaseDC(window, dc);
}

bool frameIsDue()
{
    return GetTickCount() - lastFrameTick >= frameIntervalMs;
}

namespace {

// Paints every changed label and starts the next frame.
void paintHeldCaptions()
{
    for (int control = 0; control < controlCount; ++control) paintHeldCaption(static_cast<Control>(control));
    lastFrameTick = GetTickCount();
}

} // namespace

void showFrame()
{
    writeHeldLogTextWhenDue();
    paintHeldCaptions();
}

void showPendingOutput()
{
    writeHeldLogText();
    paintHeldCaptions();
}

void paintPendingOutput()
{
    showPendingOutput();
    const HWND main = controlWindow(mainWindow);
    if (main != nullptr) RedrawWindow(main, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}
