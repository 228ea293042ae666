#include "platform/code_page.h"

// The Linux program's texts are UTF-8 and its file names bytes: no byte
// starts a double-byte character, and letter case is ignored for ASCII
// letters alone, as the infection names are ASCII.
bool isLeadByte(unsigned char)
{
    return false;
}

std::optional<std::uint16_t> upperCaseDoubleByte(unsigned char, unsigned char)
{
    return std::nullopt;
}
