#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

#include "ui/window/resources/resource_ids.h"

namespace {

// The icon is drawn at build time; each size must be an image of its own,
// not one the system scales, and hold the drawing.
TEST(ProgramIconTest, HasItsOwnImageAt16_32And48Pixels)
{
    const HMODULE module = GetModuleHandleA(nullptr);
    const HRSRC group = FindResourceA(module, MAKEINTRESOURCEA(programIconId), RT_GROUP_ICON);
    ASSERT_NE(group, nullptr);
    auto* directory = static_cast<BYTE*>(LockResource(LoadResource(module, group)));
    for (const int size : {16, 32, 48}) {
        SCOPED_TRACE(size);
        const int id = LookupIconIdFromDirectoryEx(directory, TRUE, size, size, LR_DEFAULTCOLOR);
        const HRSRC imageResource = FindResourceA(module, MAKEINTRESOURCEA(id), RT_ICON);
        ASSERT_NE(imageResource, nullptr);
        const auto* image = static_cast<const BYTE*>(LockResource(LoadResource(module, imageResource)));
        BITMAPINFOHEADER header{};
        std::memcpy(&header, image, sizeof header);
        EXPECT_EQ(header.biWidth, size);
        EXPECT_EQ(header.biHeight, 2 * size); // colours, then the mask
        EXPECT_EQ(header.biBitCount, 32);
        // Rows run bottom up; the alpha byte is the fourth of each pixel.
        const auto alphaAt = [&](int x, int y) {
            return image[header.biSize + ((static_cast<std::size_t>(size - 1 - y) * size + x) * 4) + 3];
        };
        EXPECT_EQ(alphaAt(size / 2, size / 2), 255);
        EXPECT_EQ(alphaAt(0, 0), 0);
    }
}

} // namespace
