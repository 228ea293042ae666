#pragma once
// The one window of the program and the events it passes on.

#include <windows.h>

// What the window's events run. Until they are connected the window drops
// every event, so nothing runs while it is still being built.
struct MainWindowHandlers {
    void (*created)();
    void (*sizeChanged)();
    void (*closeRequested)();
    void (*scanClicked)();
    void (*stopClicked)();
};

// The window with all its controls, centred on the screen, on top of other
// windows and shown; every control is bound for the window operations.
// Null when any part of it cannot be made.
HWND buildMainWindow(HINSTANCE instance);

// From now on the window's events reach the handlers, which must outlive it.
void connectMainWindowHandlers(HWND window, const MainWindowHandlers& handlers);
