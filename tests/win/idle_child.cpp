// A program that does nothing until it is killed. Copied under other image
// names it stands in for the processes the scan ends.
//
//   idle_child.exe                  waits
//   idle_child.exe --window TITLE   waits with a hidden top-level window
//                                   titled TITLE

#include <windows.h>

#include <cstring>

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--window") == 0) {
        if (CreateWindowA("STATIC", argv[2], WS_OVERLAPPED, 0, 0, 100, 50, nullptr, nullptr,
                          nullptr, nullptr) == nullptr)
            return 2;
        MSG message;
        while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    }
    for (;;) Sleep(INFINITE);
}
