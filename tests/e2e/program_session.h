#pragma once
// The program as a user meets it: started from q:, found on the screen by
// its caption, read from its controls and worked with real mouse clicks.

#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/wait_until.h"
#include "tests/support/window_text.h"

// Starts a program of the q: drive by its file name, in q:.
testing::AssertionResult startFromDriveQ(const std::string& fileName, ChildProcess& started);

// The controls of the main window, found by their places.
enum class Control { scanButton, stopButton, filesLabel, cleanedLabel, failedLabel, statusLabel,
                     creditLabel, homeLink, logBox };

struct ControlPlace {
    Control control;
    const char* name;
    RECT clientRect; // left, top, right, bottom in the main window's client area
};

inline constexpr std::array<ControlPlace, 9> controlPlaces = {{
    {Control::scanButton, "scanButton", {3, 4, 83, 29}},
    {Control::stopButton, "stopButton", {83, 4, 163, 29}},
    {Control::filesLabel, "filesLabel", {10, 33, 168, 51}},
    {Control::cleanedLabel, "cleanedLabel", {172, 33, 307, 51}},
    {Control::failedLabel, "failedLabel", {319, 33, 459, 51}},
    {Control::statusLabel, "statusLabel", {8, 57, 456, 73}},
    {Control::creditLabel, "creditLabel", {180, 9, 316, 27}},
    {Control::homeLink, "homeLink", {317, 10, 453, 26}},
    {Control::logBox, "logBox", {5, 78, 456, 294}},
}};

inline constexpr char windowCaption[] = "TovrinCAD杀毒软件 V2.3";

class ProgramSession {
public:
    // Starts q:\cadclean.exe and waits until its window and all its
    // controls are on the screen.
    testing::AssertionResult start();

    HWND mainWindow() const { return mainWindow_; }
    HWND control(Control which) const;
    ChildProcess& process() { return process_; }

    // The control's text, through WM_GETTEXT as any program reads it.
    std::string text(Control which) const;

    // A real click on a button, returning once the button has handled it
    // (its click handler has run to its end, or has begun a scan that
    // reads further input itself).
    testing::AssertionResult press(Control button);

    // A click on a button as a message loop hands it on, also one the
    // window's input is closed to: the button's WM_COMMAND, returning once
    // the window has handled it.
    testing::AssertionResult deliverClick(Control button);

    // A real click on the title bar's close box.
    testing::AssertionResult clickCloseBox();

    // Where the title bar's close box is on the screen.
    std::optional<RECT> closeBoxRect() const;

    // The program's message box, when one is open.
    HWND messageBoxWindow() const;

    // The window with the keyboard focus in the program's input thread.
    HWND focusedWindow() const;

private:
    ChildProcess process_;
    HWND mainWindow_ = nullptr;
    std::array<HWND, controlPlaces.size()> controls_{};
};

// Children of a window whose class name is the given one.
std::vector<HWND> childWindowsOfClass(HWND parent, const std::string& className);

std::string className(HWND window);
