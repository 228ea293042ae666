#include "platform/code_page.h"

#include <windows.h>

bool isLeadByte(unsigned char candidate)
{
    return IsDBCSLeadByte(candidate) != FALSE;
}

std::optional<std::uint16_t> upperCaseDoubleByte(unsigned char lead, unsigned char trail)
{
    const char character[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    char upper[4] = {};
    const int length =
        LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_UPPERCASE, character, 2, upper, sizeof upper);
    // Anything but one double-byte character back (a pair the code page
    // does not know comes back as a default character) cannot be compared.
    if (length != 2 || !IsDBCSLeadByte(static_cast<BYTE>(upper[0]))) return std::nullopt;
    return static_cast<std::uint16_t>(static_cast<unsigned char>(upper[0]) * 256 +
                                      static_cast<unsigned char>(upper[1]));
}
