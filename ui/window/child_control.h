#pragma once
// The controls of the main window, each made from its layout.

#include <windows.h>

#include "ui/window/main_window_layout.h"
#include "ui/window/window_class.h"

constexpr COLORREF colorRefOf(TextColour colour) { return RGB(colour.red, colour.green, colour.blue); }

// Child identifiers are the controls' own numbers.
constexpr int controlId(Control control) { return static_cast<int>(control); }

// A child of `parent` at the layout's place and size, with its first text;
// `creationData` reaches the control's window procedure with WM_NCCREATE.
HWND createChildControl(HWND parent, const char* className, DWORD style, const ControlLayout& layout,
                        void* creationData = nullptr);

// A control of one of our own classes, registered on first use, that
// paints itself: it is handed its text colour when it is made.
HWND createSelfDrawnControl(HWND parent, const WindowClass& windowClass, const ControlLayout& layout);
