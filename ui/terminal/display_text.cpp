#include "ui/terminal/display_text.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace {

struct CodeRange {
    std::uint32_t first, last;
};

#include "ui/terminal/character_widths.inc"

bool inRanges(std::span<const CodeRange> ranges, std::uint32_t code)
{
    const auto after = std::upper_bound(ranges.begin(), ranges.end(), code,
                                        [](std::uint32_t value, const CodeRange& range) { return value < range.first; });
    return after != ranges.begin() && code <= std::prev(after)->last;
}

struct Character {
    std::size_t length = 0;   // bytes; 0 when the bytes are no character
    std::uint32_t code = 0;
};

// One UTF-8 character at the front of `bytes`: shortest form only, no
// surrogates, nothing above U+10FFFF.
Character decodeFront(std::string_view bytes)
{
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {1, lead};
    std::size_t length = 0;
    std::uint32_t code = 0;
    std::uint32_t smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1F, smallest = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, code = lead & 0x0F, smallest = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07, smallest = 0x10000;
    else return {};
    if (bytes.size() < length) return {};
    for (std::size_t at = 1; at < length; ++at) {
        if ((byte(at) & 0xC0) != 0x80) return {};
        code = code << 6 | (byte(at) & 0x3F);
    }
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
    return {length, code};
}

// What a terminal would act on or not draw: such a character is shown by
// its bytes.
bool mustBeEscaped(std::uint32_t code)
{
    const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
    return control || inRanges(invisibleRanges, code);
}

std::size_t columnsOf(std::uint32_t code)
{
    if (inRanges(zeroWidthRanges, code)) return 0;
    return inRanges(wideRanges, code) ? 2 : 1;
}

std::string escaped(std::string_view bytes, std::string_view escapedBackslash, std::string_view byteIntroducer)
{
    std::string printable;
    printable.reserve(bytes.size());
    while (!bytes.empty()) {
        const Character character = decodeFront(bytes);
        if (character.length == 0 || mustBeEscaped(character.code)) {
            // A character that is no UTF-8 is one byte; any other is shown whole.
            const std::size_t shown = character.length == 0 ? 1 : character.length;
            for (std::size_t at = 0; at < shown; ++at) {
                constexpr char digits[] = "0123456789abcdef";
                const auto byte = static_cast<unsigned char>(bytes[at]);
                printable += byteIntroducer;
                printable += digits[byte >> 4];
                printable += digits[byte & 0xF];
            }
            bytes.remove_prefix(shown);
            continue;
        }
        if (bytes.front() == '\\') printable += escapedBackslash;
        else printable.append(bytes.substr(0, character.length));
        bytes.remove_prefix(character.length);
    }
    return printable;
}

} // namespace

std::string printableText(std::string_view bytes)
{
    return escaped(bytes, "\\\\", "\\x");
}

std::string printableEngineText(std::string_view bytes)
{
    return escaped(bytes, "\\", "\\\\x");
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
    for (auto start = starts.rbegin(); start != starts.rend(); ++start) {
        const std::size_t width = displayWidth(printable.substr(*start, from - *start));
        if (used + width > room) break;
        used += width;
        from = *start;
    }
    return "…" + std::string(printable.substr(from));
}
