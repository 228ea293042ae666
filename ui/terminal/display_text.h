#pragma once
// Bytes of file names made safe and measurable for a terminal: a name on
// Linux may hold control characters (an escape sequence would rewrite the
// screen), characters that draw nothing or turn the line around (U+202E),
// and bytes that are not UTF-8. Each form is reversible: every shown line
// stands for exactly one string of bytes.

#include <cstddef>
#include <string>
#include <string_view>

// A Linux path or a message: a backslash becomes \\; control characters
// (C0, DEL, C1), invisible and format characters (U+200B-U+200F,
// U+202A-U+202E, U+2066-U+2069, U+FEFF, ...) and bytes that are not part
// of a well-formed UTF-8 character become \xNN, byte by byte; everything
// else stays as it is.
std::string printableText(std::string_view bytes);

// A text of the engine's (its log, a folder "d:\a\b\"), where a backslash
// is the separator and a name's own backslash is already a slash: the
// backslash stays, and a byte that must not be shown raw becomes \\xNN.
// Two backslashes never meet in a path of the engine's (no name is
// empty), so \\x can only be an escaped byte.
std::string printableEngineText(std::string_view bytes);

// Terminal columns of a printable text: two for East Asian wide and
// fullwidth characters and emoji, none for combining marks, one for the rest.
std::size_t displayWidth(std::string_view printable);

// The text, or its end preceded by "…", in at most `columns` columns.
std::string tailInColumns(std::string_view printable, std::size_t columns);
