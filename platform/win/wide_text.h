#pragma once
// The program keeps its texts in the ANSI code page (936 on the systems it
// is made for); the system's wide calls and COM take them in UTF-16.

#include <string>
#include <string_view>

// `text` in UTF-16, converted as the system's ANSI calls convert it.
std::wstring wideText(std::string_view text);
