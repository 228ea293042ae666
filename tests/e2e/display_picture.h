#pragma once
// A picture of the X display, as an X window dump of the root window: what a
// person in front of the screen sees. A copy of the screen made through GDI
// shows what Wine has painted, which need not have reached the display.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct DisplayPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0xRRGGBB, top row first

    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Asks the runner's screen server (tools/wine/x-screenshots.sh, serving the
// folder of `basePath`) for a picture and waits for it: BASE.xwd. False
// when no server answered.
bool saveDisplayScreenshot(const std::string& basePath);

// saveDisplayScreenshot, then readDisplayPicture of what it saved.
std::optional<DisplayPicture> takeDisplayPicture(const std::string& basePath);

// Reads a dump of a true- or direct-colour display of 3 or 4 bytes a pixel;
// nothing for any other kind of file.
std::optional<DisplayPicture> readDisplayPicture(const std::string& path);

// How many different colours the picture has inside the rectangle (screen
// coordinates; cut to the picture).
int distinctColours(const DisplayPicture& picture, const RECT& area);

// How alike the dark drawing inside the rectangle (a glyph on a light
// button) is to itself mirrored left to right: the dark pixels with no dark
// pixel at their mirrored place, of all the dark pixels.
struct MirrorCheck {
    int darkPixels = 0;
    int unmatched = 0;
};
MirrorCheck mirrorLeftToRight(const DisplayPicture& picture, const RECT& area);
