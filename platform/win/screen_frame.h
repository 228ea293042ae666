#pragma once
// The display frame: a scan changes two captions per file and may append to
// the log many times a second, so the screen is brought up to date at most
// once a frame (about 30 times a second) instead of at every change.

#include <windows.h>

#include "platform/window_ops.h"

// The shortest time between two frames, by the system tick count.
inline constexpr DWORD frameIntervalMs = 33;

// The caption of a label changed; the label is repainted at the next frame.
void holdCaptionForNextFrame(Control label);

// Paints the label's held caption now, if it has one.
void paintHeldCaption(Control label);

// True once a frame has passed since the screen was last brought up to date.
bool frameIsDue();

// What the event pump does once a display frame: changed labels are
// painted, and the log gets the text held back for it if its own
// budget allows a write now (see log_writer.h).
void showFrame();

// Brings the screen wholly up to date with what the scan wrote: the log
// gets all the text held back for it, changed labels are painted. The
// main loop does this before it waits.
void showPendingOutput();

// The same, and paints the window now: before anything that stops the
// event pump for a while, such as a message box.
void paintPendingOutput();
