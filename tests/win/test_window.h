#pragma once
// A stand-in for the program's main window: a log box with the log's
// styles, a label, two push buttons, all bound to their controls. It records what reaches its window procedures.

#include <windows.h>

#include <vector>

struct WindowRecord {
    std::vector<int> clickedButtons;   // control ids of BN_CLICKED
    std::vector<WPARAM> nonClientPresses;  // hit-test codes of WM_NCLBUTTONDOWN
    int closeRequests = 0;
    int labelPresses = 0;              // WM_LBUTTONDOWN seen by the label
    std::vector<UINT> appMessages;     // WM_APP.. messages, in order
};

inline constexpr int scanButtonId = 101;
inline constexpr int stopButtonId = 102;

class TestWindow {
public:
    TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    ~TestWindow();

    HWND main = nullptr;
    HWND label = nullptr;
    HWND log = nullptr;
    HWND scan = nullptr;
    HWND stop = nullptr;
};

// What the windows of the current TestWindow received.
WindowRecord& windowRecord();

// Handles every message queued now, without the program's pre-translation.
void drainMessages();
