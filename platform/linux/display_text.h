#pragma once
// Bytes of file names made safe and measurable for a terminal: a name on
// Linux may hold control characters (an escape sequence would rewrite the
// screen) and bytes that are not UTF-8.

#include <cstddef>
#include <string>
#include <string_view>

// Control characters (C0, DEL, C1) and bytes that are not part of a
// well-formed UTF-8 character become \xNN; everything else stays as it is.
std::string printableText(std::string_view bytes);

// Terminal columns of a printable text: two for wide East Asian characters
// and emoji, none for combining marks, one for the rest.
std::size_t displayWidth(std::string_view printable);

// The text, or its end preceded by "…", in at most `columns` columns.
std::string tailInColumns(std::string_view printable, std::size_t columns);
