/*
 * Turns any text into one shell word that prints cleanly and gives the same bytes back when
 * pasted. Harmless text stays bare, other printable text goes into single quotes, and the rest
 * into $'...', which needs a shell that knows that form, such as bash.
 */
#include "ui/terminal/shell_word.h"

#include <cstdio>

#include "ui/terminal/display_text.h"

std::string shellQuoted(std::string_view text)
{
    if (printableText(text) == text) {
        std::string quoted = "'";
        // it's becomes 'it'\''s': the quotes close, an escaped quote follows, and they open again.
        for (const char byte : text) quoted += byte == '\'' ? std::string("'\\''") : std::string(1, byte);
        return quoted + "'";
    }
    std::string quoted = "$'";
    for (const char byte : text) {
        const auto code = static_cast<unsigned char>(byte);
        if (byte == '\'' || byte == '\\') {
            quoted += '\\';
            quoted += byte;
        } else if (code < 0x20 || code >= 0x7f) {
            // Holds four characters and the final zero, as in \x0a for a line break.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", code);
            quoted += escaped;
        } else {
            quoted += byte;
        }
    }
    return quoted + "'";
}

std::string shellWord(std::string_view text)
{
    // An empty text must be quoted, or the word would vanish from the command.
    const bool literal = !text.empty() && text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                                 "0123456789/._-+:,@%=") == std::string_view::npos;
    return literal ? std::string(text) : shellQuoted(text);
}
