/*
 * Binds the window's events to their functions in a static table that outlives the window, then
 * runs the program.
 */
#include <windows.h>

#include "ui/window/start_up.h"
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
