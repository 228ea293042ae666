/*
 * Turns the raw bytes of file names into text that a terminal can show, and measures or shortens
 * such text by columns. The three public functions walk their input from the front through
 * decodeFront and step over a byte that begins no character one at a time, so each walk ends on
 * any input. printableText is meant to run first: the other two count a control character as one
 * column, which holds only for text without them. Nothing is kept between calls.
 */
#include "platform/linux/display_text.h"

#include <cstdint>
#include <vector>

namespace {

struct Character {
    std::size_t length = 0;   // bytes; 0 when the bytes are no character
    std::uint32_t code = 0;
};

// One UTF-8 character at the front of `bytes`: shortest form only, no
// surrogates, nothing above U+10FFFF.
Character decodeFront(std::string_view bytes)
{
    // The caller passes at least one byte, since the lead is read before any length test. The cast
    // keeps bytes from 0x80 up from turning negative where char is signed.
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {1, lead};
    std::size_t length = 0;
    std::uint32_t code = 0;
    std::uint32_t smallest = 0;
    // 0xC0 and 0xC1 could begin only overlong forms of ASCII, and leads above 0xF4 would pass
    // U+10FFFF, so both fall through to "no character", as does a stray continuation byte.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1F, smallest = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, code = lead & 0x0F, smallest = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07, smallest = 0x10000;
    else return {};
    if (bytes.size() < length) return {};
    for (std::size_t at = 1; at < length; ++at) {
        if ((byte(at) & 0xC0) != 0x80) return {};
        // "…" is E2 80 A6: the lead leaves 0x2, the second byte makes it 0x80 and the third
        // 0x2026.
        code = code << 6 | (byte(at) & 0x3F);
    }
    // E0 80 80 passes the tests above but decodes to 0, below the 0x800 a three-byte form must
    // reach; F4 90 80 80 decodes to 0x110000, above the last code point.
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
    return {length, code};
}

bool isControl(std::uint32_t code)
{
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

bool isCombining(std::uint32_t code)
{
    // Not marks alone: zero-width spaces, joiners and direction marks (from U+200B) and variation
    // selectors (from U+FE00) take no column either.
    return (code >= 0x300 && code <= 0x36F) || (code >= 0x200B && code <= 0x200F) ||
           (code >= 0xFE00 && code <= 0xFE0F) || (code >= 0x20D0 && code <= 0x20FF);
}

bool isWide(std::uint32_t code)
{
    struct Range {
        std::uint32_t first, last;
    };
    constexpr Range wide[] = {{0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},
                              {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
                              {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE30, 0xFE4F},
                              {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F},
                              {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD}};
    for (const Range& range : wide)
        if (code >= range.first && code <= range.last) return true;
    return false;
}

std::size_t columnsOf(std::uint32_t code)
{
    if (isCombining(code)) return 0;
    return isWide(code) ? 2 : 1;
}

} // namespace

std::string printableText(std::string_view bytes)
{
    std::string printable;
    printable.reserve(bytes.size());
    while (!bytes.empty()) {
        const Character character = decodeFront(bytes);
        if (character.length == 0 || isControl(character.code)) {
            // A C1 control is two bytes: each is shown.
            const std::size_t shown = character.length == 0 ? 1 : character.length;
            for (std::size_t at = 0; at < shown; ++at) {
                constexpr char digits[] = "0123456789abcdef";
                const auto byte = static_cast<unsigned char>(bytes[at]);
                printable += "\\x";
                // The high half comes first: 0x1b gives digits 1 and b, so an escape character
                // reads \x1b.
                printable += digits[byte >> 4];
                printable += digits[byte & 0xF];
            }
            bytes.remove_prefix(shown);
            continue;
        }
        printable.append(bytes.substr(0, character.length));
        bytes.remove_prefix(character.length);
    }
    return printable;
}

std::size_t displayWidth(std::string_view printable)
{
    std::size_t columns = 0;
    while (!printable.empty()) {
        const Character character = decodeFront(printable);
        const std::size_t length = character.length == 0 ? 1 : character.length;
        columns += character.length == 0 ? 1 : columnsOf(character.code);
        printable.remove_prefix(length);
    }
    return columns;
}

std::string tailInColumns(std::string_view printable, std::size_t columns)
{
    if (displayWidth(printable) <= columns) return std::string(printable);
    // Without this, `columns - 1` below would wrap to a huge room and the whole text would come
    // back.
    if (columns == 0) return {};
    // Character starts, so that the cut never splits one.
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < printable.size();) {
        starts.push_back(at);
        const Character character = decodeFront(printable.substr(at));
        at += character.length == 0 ? 1 : character.length;
    }
    const std::size_t room = columns - 1;  // "…" takes one column
    std::size_t used = 0;
    std::size_t from = printable.size();
    // Walks back from the end, `from` marking the start of the tail kept so far. With "abcdef" and
    // 4 columns the room is 3: f, e and d fit, c would make 4, and the result is "…def". A wide
    // character that meets one free column stops the walk, so the result may be a column short.
    for (auto start = starts.rbegin(); start != starts.rend(); ++start) {
        const std::size_t width = displayWidth(printable.substr(*start, from - *start));
        if (used + width > room) break;
        used += width;
        from = *start;
    }
    return "…" + std::string(printable.substr(from));
}
