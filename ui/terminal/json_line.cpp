/*
 * Writes one JSON object piece by piece into body_, which begins with the opening brace. Each add
 * writes comma, key and colon through startMember, then the value, and returns the object so that
 * calls can be chained.
 */
#include "ui/terminal/json_line.h"

#include <array>
#include <cstdio>

#include "ui/terminal/utf8.h"

std::string base64(std::string_view bytes)
{
    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Four characters for every three bytes begun: 4 bytes give (4 + 2) / 3 * 4 = 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t index = 0; index < bytes.size(); index += 3) {
        const std::size_t left = bytes.size() - index;
        // Up to three bytes fill 24 bits from the top; absent ones stay zero and are shown as "=".
        // "M" (0x4D) gives digits 19 and 16, so "TQ==". Without the unsigned casts a byte from
        // 0x80 up could spread its sign over the group.
        std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[index])) << 16;
        if (left > 1) group |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[index + 1])) << 8;
        if (left > 2) group |= static_cast<unsigned char>(bytes[index + 2]);
        text += digits[(group >> 18) & 63];
        text += digits[(group >> 12) & 63];
        text += left > 1 ? digits[(group >> 6) & 63] : '=';
        text += left > 2 ? digits[group & 63] : '=';
    }
    return text;
}

std::string jsonString(std::string_view utf8)
{
    std::string text = "\"";
    for (const char byte : utf8) {
        switch (byte) {
        case '"': text += "\\\""; break;
        case '\\': text += "\\\\"; break;
        case '\n': text += "\\n"; break;
        case '\t': text += "\\t"; break;
        case '\r': text += "\\r"; break;
        default:
            // Unsigned, or the bytes of a character beyond ASCII could look negative and be
            // escaped.
            if (static_cast<unsigned char>(byte) < 0x20) {
                std::array<char, 7> escaped {};
                std::snprintf(escaped.data(), escaped.size(), "\\u%04x", static_cast<unsigned>(byte));
                text += escaped.data();
            } else {
                text += byte;
            }
        }
    }
    return text + "\"";
}

void JsonLine::startMember(std::string_view key)
{
    // Longer than the brace alone: a member is already there.
    if (body_.size() > 1) body_ += ',';
    body_ += jsonString(key);
    body_ += ':';
}

JsonLine& JsonLine::add(std::string_view key, std::string_view utf8)
{
    startMember(key);
    body_ += jsonString(utf8);
    return *this;
}

JsonLine& JsonLine::add(std::string_view key, std::int64_t number)
{
    startMember(key);
    body_ += std::to_string(number);
    return *this;
}

JsonLine& JsonLine::addFlag(std::string_view key, bool value)
{
    startMember(key);
    body_ += value ? "true" : "false";
    return *this;
}

JsonLine& JsonLine::addPath(std::string_view key, std::string_view bytes)
{
    if (isWellFormedUtf8(bytes)) return add(key, bytes);
    startMember(std::string(key) + "_base64");
    body_ += jsonString(base64(bytes));
    return *this;
}

JsonLine& JsonLine::addRaw(std::string_view key, std::string_view json)
{
    startMember(key);
    // Put in as it stands, so it must be one complete JSON value without a line break.
    body_ += json;
    return *this;
}
