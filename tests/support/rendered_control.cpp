/*
 * Copies a control's client area into a grid of COLORREF values and answers questions about the
 * ink in it. The capture functions differ only in the callback that fills a memory DC; one shared
 * template sets up the bitmap, runs the callback and copies the pixels out before the GDI objects
 * go. The queries compare pixels with a background the caller names: exactly when looking for ink,
 * by squared distance when ranking its strength. The colour check builds on that ranking.
 */
#include "tests/support/rendered_control.h"

#include <algorithm>
#include <string>

int colourDistance(COLORREF a, COLORREF b)
{
    // The channel values are bytes promoted to int, so a difference may be negative; squaring
    // drops the sign. The largest sum is 3 * 255 * 255 = 195075.
    const int red = GetRValue(a) - GetRValue(b);
    const int green = GetGValue(a) - GetGValue(b);
    const int blue = GetBValue(a) - GetBValue(b);
    return red * red + green * green + blue * blue;
}

namespace {

// A 32-bit DIB pixel has blue in its lowest byte, a COLORREF has red there. 0x00FF8000 becomes
// RGB(255, 128, 0), stored as 0x000080FF. The unused top byte is dropped, so it cannot upset the
// exact comparisons.
COLORREF fromDibPixel(DWORD bgrx)
{
    return RGB((bgrx >> 16) & 0xFF, (bgrx >> 8) & 0xFF, bgrx & 0xFF);
}

std::string rgbText(COLORREF colour)
{
    return "RGB(" + std::to_string(GetRValue(colour)) + ", " + std::to_string(GetGValue(colour)) + ", " +
           std::to_string(GetBValue(colour)) + ")";
}

// Runs `draw` on a memory DC holding a 32-bit image of the control's client
// size and reads the image back.
template <typename Draw>
RenderedControl drawnImage(HWND control, Draw draw)
{
    RECT client{};
    GetClientRect(control, &client);
    RenderedControl rendered;
    // A client rectangle starts at 0,0, so its right and bottom are the width and height.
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

    draw(memory, screen);
    // GDI may still hold drawing calls in a batch; they must reach the bitmap before its memory is
    // read directly.
    GdiFlush();
    const auto* dib = static_cast<const DWORD*>(bits);
    rendered.pixels.reserve(static_cast<std::size_t>(rendered.width) * rendered.height);
    for (int i = 0; i < rendered.width * rendered.height; ++i) rendered.pixels.push_back(fromDibPixel(dib[i]));

    // The bitmap has to leave the DC before it can be deleted. Deleting it also frees the memory
    // behind `bits`, which is why the pixels are copied first.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return rendered;
}

} // namespace

RenderedControl renderControl(HWND control)
{
    return drawnImage(control, [&](HDC memory, HDC) {
        // SendMessageA returns after the control has handled the message, so the drawing is
        // finished when the image is read. PRF_ERASEBKGND asks for the background too, which would
        // otherwise keep the fill colour.
        SendMessageA(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT | PRF_ERASEBKGND);
    });
}

RenderedControl captureFromScreen(HWND control)
{
    return drawnImage(control, [&](HDC memory, HDC screen) {
        RECT client{};
        GetClientRect(control, &client);
        POINT origin{0, 0};
        ClientToScreen(control, &origin);
        // The source is the screen itself, so a window lying over the control is copied along with
        // it.
        BitBlt(memory, 0, 0, client.right, client.bottom, screen, origin.x, origin.y, SRCCOPY);
    });
}

RenderedControl captureFromWindow(HWND control)
{
    return drawnImage(control, [&](HDC memory, HDC) {
        const HDC painted = GetDC(control);
        // The extents are those of the whole display; the copy ends at the edges of the
        // client-sized bitmap.
        BitBlt(memory, 0, 0, GetDeviceCaps(painted, HORZRES), GetDeviceCaps(painted, VERTRES), painted, 0, 0,
               SRCCOPY);
        ReleaseDC(control, painted);
    });
}

bool showsItsNewestPaint(HWND control)
{
    return captureFromWindow(control).pixels == renderControl(control).pixels;
}

testing::AssertionResult drawnInColour(const RenderedControl& rendered, COLORREF background, COLORREF textColour)
{
    const COLORREF ink = rendered.strongestInk(background);
    if (ink == background) return testing::AssertionFailure() << "nothing was drawn";
    const double span = colourDistance(textColour, background);
    // Projects the ink onto the line from background to text colour: 0 is the background, 1 the
    // full text colour. For blue on white, ink RGB(64, 64, 255) gives 2 * 191 * 255 / 130050,
    // about 0.75, and passes; RGB(128, 128, 255) gives about 0.50 and fails.
    const double coverage = (static_cast<double>(GetRValue(ink) - GetRValue(background)) *
                                 (GetRValue(textColour) - GetRValue(background)) +
                             static_cast<double>(GetGValue(ink) - GetGValue(background)) *
                                 (GetGValue(textColour) - GetGValue(background)) +
                             static_cast<double>(GetBValue(ink) - GetBValue(background)) *
                                 (GetBValue(textColour) - GetBValue(background))) /
                            span;
    if (coverage < 0.66 || coverage > 1.01)
        return testing::AssertionFailure() << "strongest ink " << rgbText(ink) << ", expected " << rgbText(textColour)
                                           << " on " << rgbText(background);
    return testing::AssertionSuccess();
}

bool RenderedControl::hasInkInColumns(COLORREF background, int firstColumn, int lastColumn) const
{
    return inkRowsInColumns(background, firstColumn, lastColumn) > 0;
}

// Both column bounds are inclusive and are clamped to the image, because at() checks no range. A
// span wholly outside the image counts 0 rows.
int RenderedControl::inkRowsInColumns(COLORREF background, int firstColumn, int lastColumn) const
{
    int rows = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = std::max(firstColumn, 0); x <= std::min(lastColumn, width - 1); ++x) {
            if (at(x, y) != background) {
                ++rows;
                // One differing pixel is enough, so a row counts once however much ink it holds.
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
    COLORREF strongest = background;
    // Only a strictly greater distance replaces the candidate, so the first of equals wins. A
    // blank or empty image returns the background itself, which drawnInColour takes as nothing
    // drawn.
    for (const COLORREF pixel : pixels)
        if (colourDistance(pixel, background) > colourDistance(strongest, background)) strongest = pixel;
    return strongest;
}
