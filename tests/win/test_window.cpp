/*
 * Builds a real top-level window with two buttons, a label and a multi-line edit box, and notes
 * what reaches the window procedures in one record shared by the file. The constructor registers
 * the classes, empties the record, creates the controls and binds them for the window operations;
 * the destructor unbinds them before it destroys the window. Since the record is shared, a second
 * TestWindow alive at the same time would empty and mix up the first one's entries.
 */
#include "tests/win/test_window.h"

#include "platform/win/window_ops_win.h"

namespace {

// Emptied in place and never replaced, so a reference from windowRecord() stays valid from one
// TestWindow to the next.
WindowRecord record;

LRESULT CALLBACK mainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        // The high word holds the notification code; the edit box's own notifications arrive here
        // too and are dropped.
        if (HIWORD(wParam) == BN_CLICKED) record.clickedButtons.push_back(LOWORD(wParam));
        return 0;
    case WM_NCLBUTTONDOWN:
        // Recorded, not acted on: a real one would start a modal move loop.
        record.nonClientPresses.push_back(wParam);
        return 0;
    // Counted but kept from DefWindowProcA, which would destroy the window in the middle of a
    // test.
    case WM_CLOSE:
        ++record.closeRequests;
        return 0;
    default:
        if (message >= WM_APP && message < WM_APP + 100) {
            record.appMessages.push_back(message);
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

LRESULT CALLBACK labelProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
        ++record.labelPresses;
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

void registerClasses()
{
    // A class name can be registered once per module, while a TestWindow is built for each test.
    static bool registered = false;
    if (registered) return;
    WNDCLASSA mainClass{};
    mainClass.lpfnWndProc = mainProcedure;
    mainClass.hInstance = GetModuleHandleA(nullptr);
    mainClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    mainClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    mainClass.lpszClassName = "CadcleanTestMain";
    RegisterClassA(&mainClass);
    WNDCLASSA labelClass = mainClass;
    labelClass.lpfnWndProc = labelProcedure;
    labelClass.hbrBackground = nullptr;
    labelClass.lpszClassName = "CadcleanTestLabel";
    RegisterClassA(&labelClass);
    registered = true;
}

HWND child(const char* className, const char* text, DWORD style, int left, int top, int width,
           int height, HWND parent, int id)
{
    return CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, left, top, width,
                           height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleA(nullptr), nullptr);
}

} // namespace

TestWindow::TestWindow()
{
    registerClasses();
    record = {};
    main = CreateWindowExA(0, "CadcleanTestMain", "cadclean test window",
                           WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 100, 100, 466, 327, nullptr,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
    scan = child("BUTTON", "scan", BS_PUSHBUTTON | WS_TABSTOP, 3, 4, 80, 25, main, scanButtonId);
    stop = child("BUTTON", "stop", BS_PUSHBUTTON | WS_TABSTOP, 83, 4, 80, 25, main, stopButtonId);
    label = child("CadcleanTestLabel", "old caption", 0, 8, 57, 448, 16, main, 103);
    log = child("EDIT", "\r\n",
                ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | ES_READONLY | WS_VSCROLL |
                    WS_BORDER | WS_TABSTOP,
                5, 78, 451, 216, main, 104);
    // Zero raises the edit control's default text limit to the largest it supports.
    SendMessageA(log, EM_LIMITTEXT, 0, 0);
    bindControl(mainWindow, main, ControlKind::frame);
    bindControl(statusLabel, label, ControlKind::label);
    bindControl(logBox, log, ControlKind::logBox);
    bindControl(scanButton, scan, ControlKind::pushButton);
    bindControl(stopButton, stop, ControlKind::pushButton);
    UpdateWindow(main);
    drainMessages();
}

TestWindow::~TestWindow()
{
    unbindControls();
    // Destroying the parent destroys its child controls too.
    DestroyWindow(main);
    drainMessages();
}

WindowRecord& windowRecord()
{
    return record;
}

void drainMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        // A quit request left over by a test is dropped here, so it cannot reach the next one.
        if (message.message == WM_QUIT) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}
