#pragma once
// The window's own key and mouse pre-translation, shared by the main loop
// and pumpEvents.

#include <windows.h>

// Tab and Shift+Tab among the focusable controls, and the press on the
// background or a label that drags the window. True when the message was
// consumed and must not be dispatched.
bool translateWindowInput(MSG& message);
