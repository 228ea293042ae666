#pragma once
// Opens a web address the way a click on the home link does.

#include <string>

// True when the shell, or failing that the registered browser, was started.
bool openAddress(const std::string& address);
