#pragma once
// The program from its first instruction to the end of its event loop.

#include <windows.h>

#include "ui/window/main_window.h"

// Builds the window, hands its events to the handlers and runs the event
// loop. The exit code of a WM_QUIT, or -1 when the window cannot be built.
int runProgram(HINSTANCE instance, const MainWindowHandlers& handlers);
