/*
 * Registers a window class from a short description, unless the name is already registered for
 * this instance.
 */
#include "ui/window/window_class.h"

namespace {

// The image of the size the system uses for it; the class keeps it for the
// life of the process.
HICON programIcon(HINSTANCE instance, int iconId, int widthMetric, int heightMetric)
{
    // Asking for the exact size lets the system pick the closest image in the icon resource.
    return static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(iconId), IMAGE_ICON,
                                         GetSystemMetrics(widthMetric), GetSystemMetrics(heightMetric), 0));
}

} // namespace

bool registerWindowClass(HINSTANCE instance, const WindowClass& windowClass)
{
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof existing;
    // Registering a name twice would fail, so an existing class counts as success; the rest of the
    // new description is then ignored.
    if (GetClassInfoExA(instance, windowClass.name, &existing)) return true;

    WNDCLASSEXA registered{};
    registered.cbSize = sizeof registered;
    registered.lpfnWndProc = windowClass.procedure;
    // Windows counts the extra space in bytes: three slots take 24 bytes in a 64-bit build.
    registered.cbWndExtra = windowClass.stateSlots * static_cast<int>(sizeof(LONG_PTR));
    registered.hInstance = instance;
    registered.hCursor = LoadCursorA(nullptr, windowClass.cursor);
    registered.hbrBackground = windowClass.background;
    if (windowClass.iconId != 0) {
        registered.hIcon = programIcon(instance, windowClass.iconId, SM_CXICON, SM_CYICON);
        registered.hIconSm = programIcon(instance, windowClass.iconId, SM_CXSMICON, SM_CYSMICON);
    }
    registered.lpszClassName = windowClass.name;
    return RegisterClassExA(&registered) != 0;
}
