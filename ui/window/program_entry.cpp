#include <windows.h>

#include "ui/start_up_win.h"
#include "ui/window_events.h"

namespace {

constexpr MainWindowHandlers windowEvents{
    onMainWindowCreated, onMainWindowSizeChanged, onCloseRequested, onScanClicked, onStopClicked,
};

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    return runProgram(instance, windowEvents);
}
