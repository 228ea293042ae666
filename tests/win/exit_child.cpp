// Builds a window, binds it as the main window and ends with exitProgram.
//
//   exit_child.exe RECORD EXIT-CODE
//
// When its window is destroyed it writes RECORD: "unbound" when the window
// primitives no longer know the main window by then, "bound" otherwise.

#include <windows.h>

#include <cstdlib>
#include <string>

#include "platform/window_ops.h"
#include "platform/win/window_ops_win.h"

namespace {

std::string recordPath;

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        const char* state = controlWindow(mainWindow) == nullptr ? "unbound" : "bound";
        const HANDLE file = CreateFileA(recordPath.c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        WriteFile(file, state, static_cast<DWORD>(std::char_traits<char>::length(state)), &written,
                  nullptr);
        CloseHandle(file);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    recordPath = argv[1];
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "CadcleanExitChild";
    RegisterClassA(&windowClass);
    const HWND window = CreateWindowA("CadcleanExitChild", "exit child", WS_OVERLAPPED, 0, 0, 100,
                                      50, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (window == nullptr) return 3;
    bindControl(mainWindow, window, ControlKind::frame);
    exitProgram(static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)));
}
