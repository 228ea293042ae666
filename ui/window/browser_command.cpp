/*
 * Builds the command line by cutting text: whatever followed the placeholder is dropped.
 */
#include "ui/window/browser_command.h"

std::string browserCommandLine(std::string_view openCommand, std::string_view address)
{
    std::size_t cut = openCommand.find("\"%1\"");
    if (cut == std::string_view::npos) cut = openCommand.find("%1");
    // With no placeholder, cut is npos and the whole command stays.
    std::string commandLine(openCommand.substr(0, cut));
    commandLine += ' ';
    commandLine += address;
    return commandLine;
}
