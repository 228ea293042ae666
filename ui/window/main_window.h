#pragma once
// The one window of the program and the events it passes on.

#include <windows.h>

// What the window's events run. Until they are connected nothing runs: the
// window drops every click and keeps a close request for later.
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
// A close asked for before is handed on through the event queue, so that
// the close handler runs in the event loop; clicks made before stay dropped.
void connectMainWindowHandlers(HWND window, const MainWindowHandlers& handlers);
