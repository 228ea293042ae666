#pragma once
// Real input, as a user gives it: the mouse pointer moves to a point of the
// screen and the left button goes down and up there.

#include <windows.h>

void clickAt(POINT screenPoint);

// The centre of a window's rectangle on the screen.
POINT centreOf(HWND window);
