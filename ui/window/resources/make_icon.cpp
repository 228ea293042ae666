// Turns the icon's text description into a .ico file with 16, 32 and 48
// pixel images, so that the icon is made from a readable source at build
// time. Runs on the build machine.
//
//   make_icon SOURCE.txt OUTPUT.ico

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Shapes are described on this grid whatever the image size: a pixel covers 3 units at size 16,
// 1.5 at 32 and 1 at 48.
constexpr double gridSize = 48.0;
constexpr int samplesPerAxis = 4;
constexpr std::array<int, 3> iconSizes{16, 32, 48};

struct Point {
    double x = 0;
    double y = 0;
};

struct Colour {
    double red = 0, green = 0, blue = 0, alpha = 0; // 0..1, not premultiplied
};

struct Shape {
    Colour colour;
    bool isCircle = false;
    std::vector<Point> corners; // a circle: centre, then (radius, 0)
};

// Takes #RRGGBB or #RRGGBBAA and leaves the colour untouched when it returns false.
bool parseColour(const std::string& text, Colour& colour)
{
    if (text.size() != 7 && text.size() != 9) return false;
    if (text[0] != '#') return false;
    unsigned value = 0;
    if (std::sscanf(text.c_str() + 1, "%x", &value) != 1) return false;
    // Six digits mean opaque, so both forms end up as RRGGBBAA: FF8000 becomes FF8000FF, which
    // gives red 1, green 128/255, blue 0 and alpha 1.
    if (text.size() == 7) value = (value << 8) | 0xFF;
    colour.red = ((value >> 24) & 0xFF) / 255.0;
    colour.green = ((value >> 16) & 0xFF) / 255.0;
    colour.blue = ((value >> 8) & 0xFF) / 255.0;
    colour.alpha = (value & 0xFF) / 255.0;
    return true;
}

// Reads one shape per line: kind, colour, then numbers in grid units. The order of the lines is
// kept, since render paints later shapes over earlier ones. The first bad line ends the reading,
// with its number in the error.
bool readShapes(std::istream& source, std::vector<Shape>& shapes, std::string& error)
{
    std::string line;
    for (int lineNumber = 1; std::getline(source, line); ++lineNumber) {
        std::istringstream words(line);
        std::string kind;
        // Only a # in the first word marks a comment; the one that starts a colour comes second.
        if (!(words >> kind) || kind[0] == '#') continue;
        Shape shape;
        std::string colourText;
        words >> colourText;
        if (!parseColour(colourText, shape.colour)) {
            error = "line " + std::to_string(lineNumber) + ": bad colour";
            return false;
        }
        std::vector<double> numbers;
        for (double number = 0; words >> number;) numbers.push_back(number);
        // The loop above also stops at a word such as x7; that word is then left over, so the end
        // of the line has not been reached.
        if (!words.eof()) {
            error = "line " + std::to_string(lineNumber) + ": bad number";
            return false;
        }
        if (kind == "circle" && numbers.size() == 3) {
            shape.isCircle = true;
            shape.corners = {{numbers[0], numbers[1]}, {numbers[2], 0}};
        } else if (kind == "polygon" && numbers.size() >= 6 && numbers.size() % 2 == 0) {
            // Three points are the least that enclose an area, hence six numbers or more, and an
            // even count so that each x has its y.
            for (std::size_t i = 0; i < numbers.size(); i += 2) shape.corners.push_back({numbers[i], numbers[i + 1]});
        } else {
            error = "line " + std::to_string(lineNumber) + ": unknown shape or wrong number count";
            return false;
        }
        shapes.push_back(shape);
    }
    return true;
}

bool contains(const Shape& shape, Point p)
{
    if (shape.isCircle) {
        const double dx = p.x - shape.corners[0].x;
        const double dy = p.y - shape.corners[0].y;
        const double radius = shape.corners[1].x;
        return dx * dx + dy * dy <= radius * radius;
    }
    // Even-odd rule.
    bool inside = false;
    const std::vector<Point>& c = shape.corners;
    // j trails i by one and starts at the last corner, so the closing edge is tested too. Each
    // edge that crosses the point's height to its right flips the result: in a square from (0,0)
    // to (10,10), the point (5,5) has only the edge at x = 10 on its right, one flip, so it is
    // inside.
    for (std::size_t i = 0, j = c.size() - 1; i < c.size(); j = i++) {
        // This test must come first: it skips horizontal edges, for which the division below would
        // be by zero.
        if ((c[i].y > p.y) != (c[j].y > p.y) &&
            p.x < (c[j].x - c[i].x) * (p.y - c[i].y) / (c[j].y - c[i].y) + c[i].x)
            inside = !inside;
    }
    return inside;
}

// Straight-alpha BGRA, top row first.
std::vector<std::uint8_t> render(const std::vector<Shape>& shapes, int size)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4);
    const double scale = gridSize / size;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Colour sum; // premultiplied
            for (int sy = 0; sy < samplesPerAxis; ++sy) {
                for (int sx = 0; sx < samplesPerAxis; ++sx) {
                    // Samples sit at the centres of a 4 by 4 subdivision of the pixel. At size 16
                    // the first pixel is sampled at 0.375, 1.125, 1.875 and 2.625 grid units on
                    // each axis.
                    const Point p{(x + (sx + 0.5) / samplesPerAxis) * scale, (y + (sy + 0.5) / samplesPerAxis) * scale};
                    Colour sample;
                    for (const Shape& shape : shapes) {
                        if (!contains(shape, p)) continue;
                        const Colour& c = shape.colour;
                        // Paints the shape over what the sample holds so far, keeping the result
                        // premultiplied. Half-transparent white over opaque red gives red 1, green
                        // 0.5, blue 0.5 and alpha 1.
                        sample.red = c.red * c.alpha + sample.red * (1 - c.alpha);
                        sample.green = c.green * c.alpha + sample.green * (1 - c.alpha);
                        sample.blue = c.blue * c.alpha + sample.blue * (1 - c.alpha);
                        sample.alpha = c.alpha + sample.alpha * (1 - c.alpha);
                    }
                    sum.red += sample.red;
                    sum.green += sample.green;
                    sum.blue += sample.blue;
                    sum.alpha += sample.alpha;
                }
            }
            constexpr double count = samplesPerAxis * samplesPerAxis;
            const double alpha = sum.alpha / count;
            // Divides the alpha back out, so that uncovered samples thin a pixel without darkening
            // it. With 8 of 16 samples in opaque red, alpha is 0.5 and red is 8 / 16 / 0.5 = 1,
            // stored as 255. A fully transparent pixel gets 0 rather than a division by zero.
            const auto channel = [&](double premultiplied) {
                const double straight = alpha > 0 ? premultiplied / count / alpha : 0;
                return static_cast<std::uint8_t>(std::clamp(straight * 255.0 + 0.5, 0.0, 255.0));
            };
            std::uint8_t* pixel = &pixels[(static_cast<std::size_t>(y) * size + x) * 4];
            pixel[0] = channel(sum.blue);
            pixel[1] = channel(sum.green);
            pixel[2] = channel(sum.red);
            pixel[3] = static_cast<std::uint8_t>(std::clamp(alpha * 255.0 + 0.5, 0.0, 255.0));
        }
    }
    return pixels;
}

void putLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// One icon image: a 32-bit bitmap of twice the height (colour rows, then
// the 1-bit mask rows), both bottom row first.
std::vector<std::uint8_t> iconImage(const std::vector<std::uint8_t>& pixels, int size)
{
    // Mask rows are padded to whole 32-bit words: 4 bytes at sizes 16 and 32, 8 bytes at 48.
    const int maskStride = ((size + 31) / 32) * 4;
    std::vector<std::uint8_t> image;
    putLittleEndian(image, 40, 4); // header size
    putLittleEndian(image, static_cast<std::uint32_t>(size), 4);
    putLittleEndian(image, static_cast<std::uint32_t>(size * 2), 4);
    putLittleEndian(image, 1, 2);  // planes
    putLittleEndian(image, 32, 2); // bits per pixel
    putLittleEndian(image, 0, 4);  // no compression
    // Bytes of colour and mask together, without the header: 1024 + 64 = 1088 at size 16.
    putLittleEndian(image, static_cast<std::uint32_t>(size * size * 4 + maskStride * size), 4);
    // The four remaining header fields stay zero; these 16 bytes complete the 40 announced above.
    for (int i = 0; i < 4; ++i) putLittleEndian(image, 0, 4);
    for (int y = size - 1; y >= 0; --y) {
        const auto row = pixels.begin() + static_cast<std::ptrdiff_t>(y) * size * 4;
        image.insert(image.end(), row, row + size * 4);
    }
    // Older systems draw through the mask: fully transparent pixels are set.
    for (int y = size - 1; y >= 0; --y) {
        std::vector<std::uint8_t> maskRow(static_cast<std::size_t>(maskStride), 0);
        for (int x = 0; x < size; ++x) {
            // The leftmost pixel takes the highest bit of its byte: x = 10 sets 0x20 in byte 1.
            if (pixels[(static_cast<std::size_t>(y) * size + x) * 4 + 3] == 0)
                maskRow[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
        image.insert(image.end(), maskRow.begin(), maskRow.end());
    }
    return image;
}

// Lays out a 6-byte header, one 16-byte entry per image, then the images. The entries and the
// images must follow the same order, because each entry's offset is the sum of what comes before
// it.
std::vector<std::uint8_t> iconFile(const std::vector<Shape>& shapes)
{
    std::vector<std::vector<std::uint8_t>> images;
    for (int size : iconSizes) images.push_back(iconImage(render(shapes, size), size));

    std::vector<std::uint8_t> file;
    putLittleEndian(file, 0, 2);
    putLittleEndian(file, 1, 2); // an icon, not a cursor
    putLittleEndian(file, static_cast<std::uint32_t>(images.size()), 2);
    // With three images the first starts at 6 + 48 = 54. It takes 40 + 1088 = 1128 bytes, so the
    // second starts at 1182.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        file.push_back(static_cast<std::uint8_t>(iconSizes[i]));
        file.push_back(static_cast<std::uint8_t>(iconSizes[i]));
        file.push_back(0); // no palette
        file.push_back(0);
        putLittleEndian(file, 1, 2);
        putLittleEndian(file, 32, 2);
        putLittleEndian(file, static_cast<std::uint32_t>(images[i].size()), 4);
        putLittleEndian(file, offset, 4);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const auto& image : images) file.insert(file.end(), image.begin(), image.end());
    return file;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: make_icon SOURCE.txt OUTPUT.ico\n";
        return 2;
    }
    std::ifstream source(argv[1]);
    if (!source) {
        std::cerr << "make_icon: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::vector<Shape> shapes;
    std::string error;
    if (!readShapes(source, shapes, error)) {
        std::cerr << argv[1] << ": " << error << "\n";
        return 1;
    }
    // The whole icon is made before the output is opened, so a faulty description leaves an
    // existing icon file as it was.
    const std::vector<std::uint8_t> file = iconFile(shapes);
    // Binary mode keeps Windows from expanding bytes that happen to equal a newline.
    std::ofstream output(argv[2], std::ios::binary);
    output.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    if (!output) {
        std::cerr << "make_icon: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
