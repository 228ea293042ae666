/*
 * Copies the screen into a memory bitmap with GDI, reads it back as 24-bit pixels and writes them
 * to disk behind the two BMP headers. The small structs own the GDI handles and the file, so every
 * early return of saveScreenshot releases them.
 */
#include "tests/e2e/screenshot.h"

#include <windows.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct ScreenDc {
    HDC dc = GetDC(nullptr);
    ~ScreenDc() { ReleaseDC(nullptr, dc); }
};

struct MemoryDc {
    HDC dc;
    explicit MemoryDc(HDC compatible) : dc(CreateCompatibleDC(compatible)) {}
    ~MemoryDc() { DeleteDC(dc); }
};

struct Bitmap {
    HBITMAP bitmap;
    Bitmap(HDC dc, int width, int height) : bitmap(CreateCompatibleBitmap(dc, width, height)) {}
    ~Bitmap() { DeleteObject(bitmap); }
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

bool saveScreenshot(const std::string& path)
{
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    const ScreenDc screen;
    const MemoryDc memory(screen.dc);
    const Bitmap picture(screen.dc, width, height);
    if (!screen.dc || !memory.dc || !picture.bitmap) return false;

    const HGDIOBJ previous = SelectObject(memory.dc, picture.bitmap);
    const bool copied = BitBlt(memory.dc, 0, 0, width, height, screen.dc, 0, 0, SRCCOPY) != 0;
    // Done before the result is tested, so that on both paths the bitmap is out of the DC when
    // GetDIBits reads it or its destructor deletes it.
    SelectObject(memory.dc, previous);
    if (!copied) return false;

    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = width;
    // A positive height means rows run bottom-up, the order GetDIBits then delivers and the file
    // keeps.
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    // BMP rows are padded to a multiple of 4 bytes: 1366 pixels take 4098 bytes, rounded up to
    // 4100.
    const DWORD rowBytes = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    info.biSizeImage = rowBytes * static_cast<DWORD>(height);
    std::vector<unsigned char> pixels(info.biSizeImage);
    if (!GetDIBits(memory.dc, picture.bitmap, 0, static_cast<UINT>(height), pixels.data(),
                   reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS))
        return false;

    BITMAPFILEHEADER header{};
    header.bfType = 0x4D42; // "BM"
    // Pixels follow both headers directly, at 14 + 40 = 54 bytes.
    header.bfOffBits = sizeof header + sizeof info;
    header.bfSize = header.bfOffBits + info.biSizeImage;

    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    return std::fwrite(&header, sizeof header, 1, file.get()) == 1 &&
           std::fwrite(&info, sizeof info, 1, file.get()) == 1 &&
           std::fwrite(pixels.data(), 1, pixels.size(), file.get()) == pixels.size();
}
