#pragma once
// Opening a web address through the desktop shell, the shell process the
// user logged on with, rather than through this process. An administrator's
// program runs elevated, and whatever it starts itself inherits that token;
// a browser with an administrator's rights would hand them to every page.

#include <string>

enum class DesktopShellOpen {
    opened,
    failed,      // there is a desktop shell, but it could not be reached or could not open the address
    shellAbsent  // no shell could be reached and the desktop has no shell window, as without Explorer
};

// Asks the desktop shell's dispatch object (its Shell.Application, reached
// through the desktop's shell view) to open the address. Needs COM on the
// calling thread: without it the shell cannot be reached.
DesktopShellOpen openThroughDesktopShell(const std::string& address);
