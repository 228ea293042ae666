/*
 * Turns raw bytes into text that a terminal can draw, and measures or shortens such text by
 * columns. Both printable forms run through one loop, escaped, and differ only in how a backslash
 * and an escaped byte are written. displayWidth and tailInColumns then walk the result with the
 * same decoder. Wherever the decoder gives length 0, the loops step one byte, so malformed input
 * still moves them forward.
 */
#include "ui/terminal/display_text.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "ui/terminal/utf8.h"

namespace {

struct CodeRange {
    std::uint32_t first, last;
};

#include "ui/terminal/character_widths.inc"

// The binary search finds the first range that starts beyond the code, so only the range before it
// can hold the code. The table must be sorted and free of overlaps. With 10-20 and 30-40, code 25
// lands on the second range, and the first ends at 20: not found.
bool inRanges(std::span<const CodeRange> ranges, std::uint32_t code)
{
    const auto after = std::upper_bound(ranges.begin(), ranges.end(), code,
                                        [](std::uint32_t value, const CodeRange& range) { return value < range.first; });
    return after != ranges.begin() && code <= std::prev(after)->last;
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
        // A run of printable ASCII but the backslash, most of a path, is
        // shown as it is: no character of it is escaped.
        const auto plain = std::find_if(bytes.begin(), bytes.end(), [](char byte) {
            // Where char is signed, bytes from 0x80 up are negative and meet the first test; where
            // it is unsigned, the second. Either way they leave the run for the decoder.
            return byte < 0x20 || byte > 0x7E || byte == '\\';
        });
        printable.append(bytes.begin(), plain);
        bytes.remove_prefix(static_cast<std::size_t>(plain - bytes.begin()));
        if (bytes.empty()) break;
        const Utf8Character character = decodeUtf8Front(bytes);
        if (character.length == 0 || mustBeEscaped(character.code)) {
            // A character that is no UTF-8 is one byte; any other is shown whole.
            const std::size_t shown = character.length == 0 ? 1 : character.length;
            for (std::size_t at = 0; at < shown; ++at) {
                constexpr char digits[] = "0123456789abcdef";
                // As a signed char, a byte from 0x80 up would shift to a negative index. With
                // printableText's introducer the bytes E2 80 AE come out as \xe2\x80\xae.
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
        const Utf8Character character = decodeUtf8Front(printable);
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
        const Utf8Character character = decodeUtf8Front(printable.substr(at));
        at += character.length == 0 ? 1 : character.length;
    }
    const std::size_t room = columns - 1;  // "…" takes one column
    std::size_t used = 0;
    std::size_t from = printable.size();
    for (auto start = starts.rbegin(); start != starts.rend(); ++start) {
        // Here from is the start of the character kept last, so this measures exactly one
        // character. With 4 columns, room is 3: "abcdef" becomes "…def", while a tail of two wide
        // characters keeps only one, as 2 + 2 exceeds 3.
        const std::size_t width = displayWidth(printable.substr(*start, from - *start));
        if (used + width > room) break;
        used += width;
        from = *start;
    }
    return "…" + std::string(printable.substr(from));
}
