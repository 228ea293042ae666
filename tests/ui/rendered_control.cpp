/*
 * Has a control paint itself into a memory bitmap, copies the pixels out as COLORREF values and
 * looks for those that differ from a background. The copy holds no GDI objects, so it outlives the
 * control. The column searches all rest on inkRowsInColumns, which compares colours exactly, while
 * strongestInk ranks them by colourDistance.
 */
#include "tests/ui/rendered_control.h"

#include <algorithm>

namespace {

// A DIB pixel keeps blue in its lowest byte, a COLORREF red: pure red 0x00FF0000 becomes
// 0x000000FF.
COLORREF fromDibPixel(DWORD bgrx)
{
    return RGB((bgrx >> 16) & 0xFF, (bgrx >> 8) & 0xFF, bgrx & 0xFF);
}

} // namespace

// Runs from 0 for equal colours to 3 * 255 * 255 = 195075 between black and white.
int colourDistance(COLORREF a, COLORREF b)
{
    const int red = GetRValue(a) - GetRValue(b);
    const int green = GetGValue(a) - GetGValue(b);
    const int blue = GetBValue(a) - GetBValue(b);
    return red * red + green * green + blue * blue;
}

RenderedControl renderControl(HWND control)
{
    RECT client{};
    GetClientRect(control, &client);
    RenderedControl rendered;
    rendered.width = client.right;
    rendered.height = client.bottom;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = rendered.width;
    info.bmiHeader.biHeight = -rendered.height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    // A colour no control paints, so that an unpainted pixel shows.
    RECT all{0, 0, rendered.width, rendered.height};
    const HBRUSH unpainted = CreateSolidBrush(RGB(1, 2, 3));
    FillRect(memory, &all, unpainted);
    DeleteObject(unpainted);

    SendMessageA(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT | PRF_ERASEBKGND);
    // GDI may batch drawing calls; the bits are read directly, so the batch must be finished
    // first.
    GdiFlush();
    const auto* dib = static_cast<const DWORD*>(bits);
    rendered.pixels.reserve(static_cast<std::size_t>(rendered.width) * rendered.height);
    // At 32 bits a pixel the rows have no padding, so one running index covers the image.
    for (int i = 0; i < rendered.width * rendered.height; ++i) rendered.pixels.push_back(fromDibPixel(dib[i]));

    // A bitmap cannot be deleted properly while selected into a device context, so the previous
    // one goes back first.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return rendered;
}

bool RenderedControl::hasInkInColumns(COLORREF background, int firstColumn, int lastColumn) const
{
    return inkRowsInColumns(background, firstColumn, lastColumn) > 0;
}

// Both ends are inclusive and clipped to the image: columns -5 to 2 check 0 to 2. A row counts
// once however many pixels differ.
int RenderedControl::inkRowsInColumns(COLORREF background, int firstColumn, int lastColumn) const
{
    int rows = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = std::max(firstColumn, 0); x <= std::min(lastColumn, width - 1); ++x) {
            if (at(x, y) != background) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

int RenderedControl::rightmostInkColumn(COLORREF background) const
{
    for (int x = width - 1; x >= 0; --x)
        if (hasInkInColumns(background, x, x)) return x;
    return -1;
}

COLORREF RenderedControl::strongestInk(COLORREF background) const
{
    // Starting at distance 0 makes a blank image return the background itself.
    COLORREF strongest = background;
    for (const COLORREF pixel : pixels)
        if (colourDistance(pixel, background) > colourDistance(strongest, background)) strongest = pixel;
    return strongest;
}
