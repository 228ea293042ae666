#pragma once
// A control's client area drawn into memory, as the control itself paints
// it, for checking what the user would see.

#include <windows.h>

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

RenderedControl renderControl(HWND control);

// Squared distance between two colours.
int colourDistance(COLORREF a, COLORREF b);
