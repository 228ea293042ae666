#pragma once
// The log box: a read-only, multi-line edit control that wraps its lines
// with a word-break procedure of its own (platform/log_word_break.h).

#include <windows.h>

#include "ui/window/main_window_layout.h"

// Made as a Unicode window: only then does the edit control hand its
// word-break procedure the text in characters, under Windows and Wine
// alike. Everything the program sends it stays in the ANSI code page; the
// system converts.
HWND createLogBox(HWND parent, DWORD style, const ControlLayout& layout);
