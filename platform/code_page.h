#pragma once
// The ANSI code page's view of double-byte characters, behind the
// comparison that ignores letter case.

#include <cstdint>
#include <optional>

// True for the first byte of a double-byte character; never true in a
// single-byte code page.
bool isLeadByte(unsigned char byte);

// The upper-case form of a double-byte character (lead byte * 256 + trail
// byte) by the system's case mapping, or nothing when it cannot be mapped.
std::optional<std::uint16_t> upperCaseDoubleByte(unsigned char lead, unsigned char trail);
