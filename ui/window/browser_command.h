#pragma once
// The command line that opens an address in the browser registered for web
// pages, for when the shell itself cannot open it.

#include <string>
#include <string_view>

// openCommand is the registered "open" command of the page class, such as
// "C:\Browser\browser.exe" -url "%1". It is cut before its first "%1" in
// quotes, or else before its first bare %1, and the address goes after a
// blank.
std::string browserCommandLine(std::string_view openCommand, std::string_view address);
