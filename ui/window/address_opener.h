#pragma once
// Opens a web address the way a click on the home link does.

#include <string>

// True when the desktop shell took the address or, where the desktop has
// no shell window, when this process's shell or the registered browser was
// started. When the desktop shell is there but fails, nothing is opened.
bool openAddress(const std::string& address);
