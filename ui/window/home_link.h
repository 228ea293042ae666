#pragma once
// The link to the home page: shows its address underlined, turns to the
// hover colour while the pointer is over it, and opens the address as soon
// as the left button goes down on it.

#include <windows.h>

#include "ui/window/main_window_layout.h"

// Registers the class on first use; null when the link cannot be made.
HWND createHomeLink(HWND parent, const ControlLayout& layout);
