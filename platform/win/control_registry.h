#pragma once
// Which window each control of the main window is, and what kind of
// control it is. The window's builder binds every control; the window
// operations look them up here.

#include <windows.h>

#include "platform/control_kind.h"
#include "platform/window_ops.h"

// Called by the window's builder for every control it creates.
void bindControl(Control control, HWND window, ControlKind kind);

// Forgets every control, as when the windows are about to be destroyed.
void unbindControls();

HWND controlWindow(Control control);
ControlKind controlKind(Control control);

// True for the window of a bound label.
bool isLabelWindow(HWND window);
