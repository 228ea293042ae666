#pragma once
// Words for commands a person pastes into a shell: each takes back exactly
// the bytes it stands for, and is safe to print as it is (a byte a terminal
// must not get raw is written as \xNN inside $'...'), so that a command is
// never escaped again for display.

#include <string>
#include <string_view>

// In single quotes, or, when it holds bytes a terminal must not get raw,
// in $'...' with those bytes as \xNN.
std::string shellQuoted(std::string_view text);

// As it is when it holds only characters a shell takes literally
// (letters, digits, / . _ - + : , @ % =), else as shellQuoted gives it.
std::string shellWord(std::string_view text);
