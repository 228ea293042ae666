#pragma once
// Opens a web address the way a click on the home link does.

#include <string>

// True when the desktop shell took the address or, where there is no
// desktop shell, when this process's shell or the registered browser was
// started.
bool openAddress(const std::string& address);
