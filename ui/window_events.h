#pragma once
// What the main window's events do. The window procedure calls these; none
// of them touches a Win32 call directly.

// The window and all its controls exist: no scan is running.
void onMainWindowCreated();

void onMainWindowSizeChanged();

// Every request to close the window ends the process, also mid-scan.
[[noreturn]] void onCloseRequested();

void onScanClicked();

// Stops a running scan and writes the stop report; does nothing otherwise.
void onStopClicked();
