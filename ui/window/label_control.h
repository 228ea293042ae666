#pragma once
// A label that keeps and paints its own caption in one colour on the button face:
// one line, left-aligned, vertically centred, "&" as a mnemonic prefix,
// cut off at the right edge.

#include <windows.h>

#include "ui/window/main_window_layout.h"

// Registers the class on first use; null when the label cannot be made.
HWND createLabel(HWND parent, const ControlLayout& layout);
