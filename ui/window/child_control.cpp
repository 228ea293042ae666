/*
 * Creates child windows from their layouts; a self-drawn one has its class registered first, under
 * the parent's instance, then takes the same creation path.
 */
#include "ui/window/child_control.h"

namespace {

HINSTANCE instanceOf(HWND window)
{
    return reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
}

} // namespace

HWND createChildControl(HWND parent, const char* className, DWORD style, const ControlLayout& layout,
                        void* creationData)
{
    // For a child window the menu argument carries its identifier.
    return CreateWindowExA(0, className, layout.initialText, WS_CHILD | WS_VISIBLE | style, layout.left,
                           layout.top, layout.width, layout.height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId(layout.control))),
                           instanceOf(parent), creationData);
}

HWND createSelfDrawnControl(HWND parent, const WindowClass& windowClass, const ControlLayout& layout)
{
    if (!registerWindowClass(instanceOf(parent), windowClass)) return nullptr;
    const COLORREF colour = colorRefOf(layout.textColour);
    // The colour travels by value in the pointer, so nothing must outlive the call; black arrives
    // as null.
    return createChildControl(parent, windowClass.name, 0, layout,
                              reinterpret_cast<void*>(static_cast<INT_PTR>(colour)));
}
