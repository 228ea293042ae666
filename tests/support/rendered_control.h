#pragma once
// A control's client area as pixels, for checking what the user would see:
// drawn into memory by the control itself, or copied from the screen.

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

struct RenderedControl {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels; // top row first

    COLORREF at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }

    // Pixels that differ from the background.
    bool hasInkInColumns(COLORREF background, int firstColumn, int lastColumn) const;
    int rightmostInkColumn(COLORREF background) const; // -1 when blank
    int inkRowsInColumns(COLORREF background, int firstColumn, int lastColumn) const;
    // The pixel farthest from the background: the text colour where a
    // stroke covers a whole pixel.
    COLORREF strongestInk(COLORREF background) const;
};

// Painted by the control, which must belong to this process.
RenderedControl renderControl(HWND control);
// As the screen shows it now, for a control of any process.
RenderedControl captureFromScreen(HWND control);
// As the control last painted itself, read back from its own window.
RenderedControl captureFromWindow(HWND control);

// The control's window shows what the control would paint now.
bool showsItsNewestPaint(HWND control);

// The text is drawn in `textColour` where a stroke covers a whole pixel:
// the pixel farthest from the background lies on the straight line from
// the background to the text colour (smoothed edges lie on it too), at
// least two thirds of the way.
testing::AssertionResult drawnInColour(const RenderedControl& rendered, COLORREF background, COLORREF textColour);

// Squared distance between two colours.
int colourDistance(COLORREF a, COLORREF b);
