/*
 * Decodes UTF-8 one character at a time from the front of a byte string; the whole-string check
 * repeats that step until no bytes are left or a step gives length 0.
 */
#include "ui/terminal/utf8.h"

Utf8Character decodeUtf8Front(std::string_view bytes)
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
    // Some bad forms pass the lead and continuation checks: E0 80 80 gives code 0, under the
    // smallest 0x800, and ED A0 80 gives 0xD800, a surrogate.
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
    return {length, code};
}

bool isWellFormedUtf8(std::string_view bytes)
{
    while (!bytes.empty()) {
        const std::size_t length = decodeUtf8Front(bytes).length;
        if (length == 0) return false;
        bytes.remove_prefix(length);
    }
    return true;
}
