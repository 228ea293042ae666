#pragma once
// The Windows side of window_ops.h: which window each control is, and the
// input pre-translation shared by the main loop and pumpEvents.

#include <windows.h>

#include "platform/window_ops.h"

// Called by the window's builder for every control it creates.
void bindControl(Control control, HWND window);
HWND controlWindow(Control control);

// Tab and Shift+Tab among the focusable controls, and the press on the
// background or a label that drags the window. True when the message was
// consumed and must not be dispatched.
bool translateWindowInput(MSG& message);

// Brings the screen up to date with what the scan wrote: the log gets the
// text held back for it, changed labels are marked for repainting. The
// event pump does this once a display frame; the main loop does it before
// it waits.
void showPendingOutput();

// The same, and paints the window now: before anything that stops the
// event pump for a while, such as a message box.
void paintPendingOutput();
