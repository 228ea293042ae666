/*
 * Keeps one slot per control, filled by bindControl and read back by index. Binding a log box or
 * unbinding everything also redirects the log writer, so the two stay in step.
 */
#include "platform/win/control_registry.h"

#include <array>

#include "platform/win/log_writer.h"

namespace {

struct BoundControl {
    HWND window = nullptr;
    ControlKind kind = ControlKind::frame;
};

// Filled by the window's builder; every control lives until the process ends.
std::array<BoundControl, controlCount> boundControls{};

} // namespace

void bindControl(Control control, HWND window, ControlKind kind)
{
    boundControls[control] = {window, kind};
    if (kind == ControlKind::logBox) attachLogWriter(window);
}

void unbindControls()
{
    // Emptied slots hold a null window and the kind frame, so controlWindow gives null and
    // isLabelWindow matches nothing.
    boundControls.fill({});
    attachLogWriter(nullptr);
}

HWND controlWindow(Control control)
{
    return boundControls[control].window;
}

ControlKind controlKind(Control control)
{
    return boundControls[control].kind;
}

bool isLabelWindow(HWND window)
{
    for (const BoundControl& bound : boundControls)
        if (bound.kind == ControlKind::label && bound.window == window) return true;
    return false;
}
