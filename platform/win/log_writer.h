#pragma once
// Text appended to the log box is held back and written in one piece: a
// few times a second while the event pump runs, or at once when anything
// reads the log or acts on what it holds. Writing to a long log costs the
// edit control a relayout, a scroll and a scroll-bar repaint per call
// whatever the size of the text, so a scan that finds many files would
// otherwise spend its time there.

#include <windows.h>

#include <string>

// Makes `box` the log whose appends are held back; its window procedure is
// wrapped so that every read of its text sees what was appended before.
void attachLogWriter(HWND box);

// Appends `text` at the very end of `box`: held back for the attached log,
// written at once to any other edit control. Even the empty text drops the
// selection and scrolls the end into view when it is written.
void appendToLog(HWND box, const std::string& text);

// Replaces the whole text of `box`, dropping what was held back for it;
// the next write of the attached log may come at once.
void replaceLogText(HWND box, const std::string& text);

// Writes what is held back, if anything.
void writeHeldLogText();

// The same, but only once the last write is far enough behind (see
// log_write_budget.h), and with the log repainted at once. For the event
// pump; whatever must show everything uses writeHeldLogText.
void writeHeldLogTextWhenDue();
