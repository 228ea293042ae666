#pragma once
// What kind of control each control of the main window is, as its layout
// says: the window operations treat each kind in its own way.

// A label keeps its caption itself and is repainted once a frame; the log
// holds appends back; the others are left to the system.
enum class ControlKind { frame, label, logBox, link, pushButton };
