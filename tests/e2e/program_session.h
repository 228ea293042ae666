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

// The program's main window once it is on the screen, looked for as often
// as the machine allows; null when it did not come within the limit.
HWND waitForProgramWindow(const ChildProcess& program, DWORD limitMs);

// The controls of the main window, found by their places.
enum class ProgramControl { scanButton, stopButton, filesLabel, cleanedLabel, failedLabel, statusLabel,
                     creditLabel, homeLink, logBox };

struct ControlPlace {
    ProgramControl control;
    const char* name;
    RECT clientRect; // left, top, right, bottom in the main window's client area
};

inline constexpr std::array<ControlPlace, 9> controlPlaces = {{
    {ProgramControl::scanButton, "scanButton", {3, 4, 83, 29}},
    {ProgramControl::stopButton, "stopButton", {83, 4, 163, 29}},
    {ProgramControl::filesLabel, "filesLabel", {10, 33, 168, 51}},
    {ProgramControl::cleanedLabel, "cleanedLabel", {172, 33, 307, 51}},
    {ProgramControl::failedLabel, "failedLabel", {319, 33, 459, 51}},
    {ProgramControl::statusLabel, "statusLabel", {8, 57, 456, 73}},
    {ProgramControl::creditLabel, "creditLabel", {180, 9, 316, 27}},
    {ProgramControl::homeLink, "homeLink", {317, 10, 453, 26}},
    {ProgramControl::logBox, "logBox", {5, 78, 456, 294}},
}};

inline constexpr char windowCaption[] = "TovrinCAD杀毒软件 V2.3";

class ProgramSession {
public:
    // Starts q:\cadclean.exe and waits until its window and all its
    // controls are on the screen.
    testing::AssertionResult start();

    HWND mainWindow() const { return mainWindow_; }
    HWND control(ProgramControl which) const;
    ChildProcess& process() { return process_; }

    // The control's text, through WM_GETTEXT as any program reads it.
    std::string text(ProgramControl which) const;

    // A real click on a button, returning once the button has handled it
    // (its click handler has run to its end, or has begun a scan that
    // reads further input itself).
    testing::AssertionResult press(ProgramControl button);

    // A click on a button as a message loop hands it on, also one the
    // window's input is closed to: the button's WM_COMMAND, returning once
    // the window has handled it.
    testing::AssertionResult deliverClick(ProgramControl button);

    // A real click on the title bar's close box.
    testing::AssertionResult clickCloseBox();

    // The window that holds the mouse in the program's input thread.
    HWND mouseHolder() const;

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
