#pragma once
// The window classes of the program's own windows, each registered once
// per process from the same few facts.

#include <windows.h>

struct WindowClass {
    const char* name;
    WNDPROC procedure;
    int stateSlots = 0;          // LONG_PTR slots of per-window state
    LPCSTR cursor = IDC_ARROW;
    HBRUSH background = nullptr; // none: the window paints all of itself
    int iconId = 0;              // the program's icon resource, 0 for none
};

// True when the class exists, registered now or earlier.
bool registerWindowClass(HINSTANCE instance, const WindowClass& windowClass);
