// A path as shown to a person: any bytes come out with no byte a terminal
// acts on, as well-formed UTF-8, and read back to exactly the bytes they
// came from; a text cut to fit a width fits it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ui/terminal/display_text.h"

namespace {

// \\ is a backslash, \xNN a byte: the way back from printableText.
std::string readBack(std::string_view shown)
{
    std::string bytes;
    for (std::size_t at = 0; at < shown.size(); ++at) {
        if (shown[at] != '\\') {
            bytes += shown[at];
            continue;
        }
        if (at + 1 < shown.size() && shown[at + 1] == '\\') {
            bytes += '\\';
            ++at;
        } else if (at + 3 < shown.size() && shown[at + 1] == 'x') {
            bytes += static_cast<char>(std::stoi(std::string(shown.substr(at + 2, 2)), nullptr, 16));
            at += 3;
        } else {
            std::abort();  // a lone backslash: two paths could show alike
        }
    }
    return bytes;
}

bool wellFormedUtf8(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const std::size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || at + length > text.size()) return false;
        for (std::size_t next = 1; next < length; ++next)
            if ((static_cast<unsigned char>(text[at + next]) >> 6) != 0x2) return false;
        at += length;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string shown = printableText(bytes);
    for (const char character : shown) {
        const auto byte = static_cast<unsigned char>(character);
        if (byte < 0x20 || byte == 0x7F) std::abort();
    }
    if (!wellFormedUtf8(shown)) std::abort();
    if (readBack(shown) != bytes) std::abort();

    const std::string engineShown = printableEngineText(bytes);
    for (const char character : engineShown)
        if (static_cast<unsigned char>(character) < 0x20 || character == 0x7F) std::abort();
    if (!wellFormedUtf8(engineShown)) std::abort();

    for (const std::size_t columns : {std::size_t {1}, std::size_t {8}, std::size_t {40}}) {
        const std::string tail = tailInColumns(shown, columns);
        if (displayWidth(tail) > columns) std::abort();
        if (!wellFormedUtf8(tail)) std::abort();
    }
    return 0;
}
