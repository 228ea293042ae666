#pragma once
// Real input, as a user gives it: the mouse pointer moves to a point of the
// screen and the left button goes down and up there.

#include <windows.h>

void clickAt(POINT screenPoint);

// The pointer moves to the point, and nothing else happens. False when it
// never got there.
bool movePointerTo(POINT screenPoint);

// The pointer jumps to the point in the same event as the button goes
// down, then the button goes up: a hand faster than the window under the
// pointer's old place can see it leave.
void jumpAndClickAt(POINT screenPoint);

// The centre of a window's rectangle on the screen.
POINT centreOf(HWND window);
