#pragma once
// UTF-8 as a terminal and a JSON reader take it: shortest form only, no
// surrogates, nothing above U+10FFFF. A Linux name is bytes and need not
// be UTF-8 at all.

#include <cstddef>
#include <cstdint>
#include <string_view>

struct Utf8Character {
    std::size_t length = 0;  // bytes; 0 when the bytes at the front are no character
    std::uint32_t code = 0;
};

// The character at the front of `bytes`, which must not be empty.
Utf8Character decodeUtf8Front(std::string_view bytes);

// True when the bytes are well-formed UTF-8 throughout.
bool isWellFormedUtf8(std::string_view bytes);
