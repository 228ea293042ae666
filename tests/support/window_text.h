#pragma once
// A window's text as any program reads it, its own or another's.

#include <windows.h>

#include <string>

// Through WM_GETTEXT, which a control of another process answers too;
// "(no answer)" when the window's thread does not answer in time.
std::string windowText(HWND window);
