/*
 * Obtains a picture of the X display through a pair of files, decodes the dump into 0xRRGGBB
 * pixels and measures areas of it. Saving writes a request file and waits for a server to remove
 * it; reading then checks the header before it touches a pixel. Failures come back as false or an
 * empty optional. The measuring functions work on a decoded picture and clip their area to it
 * first, so a rectangle may reach past its edges.
 */
#include "tests/e2e/display_picture.h"

#include <algorithm>
#include <array>
#include <bit>
#include <fstream>
#include <iterator>
#include <set>

#include "tests/support/wait_until.h"

namespace {

// The fixed part of an X window dump: 25 big-endian 32-bit fields.
enum HeaderField {
    // The names are indexes into the header, so their order must stay that of the file. They stop
    // at index 19; the count is set to 25 by hand to cover the five fields that have no name here.
    headerSize, fileVersion, pixmapFormat, pixmapDepth, pixmapWidth, pixmapHeight, xOffset,
    byteOrder, bitmapUnit, bitmapBitOrder, bitmapPad, bitsPerPixel, bytesPerLine, visualClass,
    redMask, greenMask, blueMask, bitsPerRgb, colormapEntries, colourCount, headerFieldCount = 25
};
constexpr std::uint32_t zPixmap = 2;
constexpr std::uint32_t trueColour = 4;
constexpr std::uint32_t directColour = 5;
constexpr std::size_t colourEntryBytes = 12;

// Builds the value from its most significant byte down, walking backwards when the file stores the
// least significant first. The bytes 11 22 33 (hex) with size 3 give 0x112233 or 0x332211. The
// caller must make sure the bytes exist.
std::uint32_t wordAt(const std::string& bytes, std::size_t offset, bool mostSignificantFirst = true,
                     std::size_t size = 4)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const std::size_t at = mostSignificantFirst ? offset + i : offset + size - 1 - i;
        // Without the cast a byte of 0x80 or more could be sign-extended and overwrite the higher
        // bits.
        value = (value << 8) | static_cast<unsigned char>(bytes[at]);
    }
    return value;
}

// The mask's bits of the pixel, as an 8-bit channel.
std::uint32_t channel(std::uint32_t pixel, std::uint32_t mask)
{
    // A zero mask has 32 trailing zeros, and a shift by 32 would be undefined.
    if (mask == 0) return 0;
    const std::uint32_t value = (pixel & mask) >> std::countr_zero(mask);
    const int width = std::popcount(mask);
    // A narrow channel is shifted up without filling the low bits: mask 0xF800 is 5 bits wide, so
    // its full value 31 becomes 248, not 255.
    return width >= 8 ? value >> (width - 8) : value << (8 - width);
}

// Right and bottom are exclusive. An area wholly outside the picture comes back with an edge pair
// that is equal or reversed, and the loops over it do not run.
RECT clipped(const DisplayPicture& picture, const RECT& area)
{
    return {std::max(area.left, 0L), std::max(area.top, 0L), std::min<LONG>(area.right, picture.width),
            std::min<LONG>(area.bottom, picture.height)};
}

bool isDark(std::uint32_t pixel)
{
    const std::uint32_t sum = ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
    // The limit is 288 for the three channels together: grey 0x5F5F5F sums to 285 and is dark,
    // 0x606060 is not, and pure red at 255 is.
    return sum < 3 * 0x60;
}

} // namespace

bool saveDisplayScreenshot(const std::string& basePath)
{
    const std::string request = basePath + ".want";
    const std::string picture = basePath + ".xwd";
    // Comes before the request, so that an older picture is not taken for the answer to this one.
    DeleteFileA(picture.c_str());
    { std::ofstream(request, std::ios::binary).put('\n'); }
    // The server removes the request once the picture is complete.
    const bool answered = waitUntil(
        [&] { return GetFileAttributesA(request.c_str()) == INVALID_FILE_ATTRIBUTES; }, 15000);
    // After a timeout the request is withdrawn, since nobody waits for its picture any more.
    if (!answered) DeleteFileA(request.c_str());
    return answered && GetFileAttributesA(picture.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<DisplayPicture> readDisplayPicture(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // A file that could not be opened gives no bytes and is turned away here too.
    if (bytes.size() < headerFieldCount * 4) return std::nullopt;
    std::array<std::uint32_t, headerFieldCount> header{};
    for (std::size_t i = 0; i < header.size(); ++i) header[i] = wordAt(bytes, i * 4);
    DisplayPicture picture;
    picture.width = static_cast<int>(header[pixmapWidth]);
    picture.height = static_cast<int>(header[pixmapHeight]);
    const std::size_t rowBytes = header[bytesPerLine];
    if (header[fileVersion] != 7 || header[pixmapFormat] != zPixmap || picture.width <= 0 ||
        (header[visualClass] != trueColour && header[visualClass] != directColour))
        return std::nullopt;
    // 3 bytes a pixel as ImageMagick writes a dump, 4 as the X server keeps it.
    const std::size_t pixelBytes = header[bitsPerPixel] / 8;
    if ((pixelBytes != 3 && pixelBytes != 4) || rowBytes < pixelBytes * static_cast<std::size_t>(picture.width))
        return std::nullopt;
    // The pixels follow the header, whose stated size includes the window name, and the colour
    // table. A header of 107 bytes and 256 colours put the first pixel at 107 + 3072 = 3179.
    const std::size_t start = header[headerSize] + header[colourCount] * colourEntryBytes;
    if (bytes.size() < start + rowBytes * static_cast<std::size_t>(picture.height)) return std::nullopt;
    const bool mostSignificantFirst = header[byteOrder] == 1;
    picture.pixels.reserve(static_cast<std::size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            // Rows are rowBytes apart, which may exceed the pixels' own bytes: 5 pixels of 3 bytes
            // use 15, while the row may take 16.
            const std::size_t at = start + y * rowBytes + static_cast<std::size_t>(x) * pixelBytes;
            const std::uint32_t pixel = wordAt(bytes, at, mostSignificantFirst, pixelBytes);
            picture.pixels.push_back(channel(pixel, header[redMask]) << 16 |
                                     channel(pixel, header[greenMask]) << 8 | channel(pixel, header[blueMask]));
        }
    return picture;
}

std::optional<DisplayPicture> takeDisplayPicture(const std::string& basePath)
{
    if (!saveDisplayScreenshot(basePath)) return std::nullopt;
    return readDisplayPicture(basePath + ".xwd");
}

int distinctColours(const DisplayPicture& picture, const RECT& area)
{
    const RECT inside = clipped(picture, area);
    std::set<std::uint32_t> colours;
    for (LONG y = inside.top; y < inside.bottom; ++y)
        for (LONG x = inside.left; x < inside.right; ++x) colours.insert(picture.at(x, y));
    return static_cast<int>(colours.size());
}

MirrorCheck mirrorLeftToRight(const DisplayPicture& picture, const RECT& area)
{
    const RECT inside = clipped(picture, area);
    // Mirrored about the middle of what is drawn, not of the area, which
    // need not be centred on the drawing.
    LONG left = inside.right;
    // The bounds start crossed over, so with no dark pixel left stays above right and the second
    // pass counts nothing.
    LONG right = inside.left - 1;
    for (LONG y = inside.top; y < inside.bottom; ++y)
        for (LONG x = inside.left; x < inside.right; ++x)
            if (isDark(picture.at(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    MirrorCheck check;
    for (LONG y = inside.top; y < inside.bottom; ++y)
        for (LONG x = left; x <= right; ++x) {
            if (!isDark(picture.at(x, y))) continue;
            ++check.darkPixels;
            // The partner column is left + right - x: with bounds 10 and 14, 11 pairs with 13 and
            // 12 with itself. It stays within the bounds, so the lookup needs no check. A dark
            // pixel facing a light one counts once, from the dark side.
            if (!isDark(picture.at(left + right - x, y))) ++check.unmatched;
        }
    return check;
}
