#include "ui/window/address_opener.h"

#include <windows.h>

#include <cstring>
#include <optional>
#include <utility>

#include "ui/window/browser_command.h"
#include "ui/window/desktop_shell.h"

namespace {

// Both calls report success as any value above 32.
constexpr INT_PTR lastFailureCode = 32;

std::optional<std::string> defaultRegistryValue(const std::string& keyName)
{
    HKEY key{};
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, keyName.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return std::nullopt;
    LONG size = 0;
    std::optional<std::string> value;
    if (RegQueryValueA(key, nullptr, nullptr, &size) == ERROR_SUCCESS && size > 0) {
        std::string text(static_cast<std::size_t>(size), '\0');
        if (RegQueryValueA(key, nullptr, text.data(), &size) == ERROR_SUCCESS) {
            text.resize(std::strlen(text.c_str())); // the size counts the terminator
            value = std::move(text);
        }
    }
    RegCloseKey(key);
    return value;
}

// The browser that the registry names for web pages, started on the address.
bool openWithRegisteredBrowser(const std::string& address)
{
    const std::optional<std::string> pageClass = defaultRegistryValue(".htm");
    if (!pageClass) return false;
    const std::optional<std::string> openCommand = defaultRegistryValue(*pageClass + "\\shell\\open\\command");
    if (!openCommand) return false;
    const std::string commandLine = browserCommandLine(*openCommand, address);
    return static_cast<INT_PTR>(WinExec(commandLine.c_str(), SW_SHOW)) > lastFailureCode;
}

// The shell of this process, or failing that the registered browser: both
// start the browser with this process's rights.
bool openInThisProcess(const std::string& address)
{
    const auto shellResult = reinterpret_cast<INT_PTR>(
        ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOW));
    if (shellResult > lastFailureCode) return true;
    return openWithRegisteredBrowser(address);
}

} // namespace

bool openAddress(const std::string& address)
{
    if (address.empty()) return false;
    // Deliberately not this process's ShellExecuteA first: the program asks
    // for the highest rights its user has, and a browser started from an
    // elevated process would run elevated too. The desktop shell runs with
    // the user's ordinary rights; this process opens the address itself only
    // where the desktop has no shell window at all.
    switch (openThroughDesktopShell(address)) {
    case DesktopShellOpen::opened:
        return true;
    case DesktopShellOpen::failed:
        // Trying again here could only start the browser elevated.
        return false;
    case DesktopShellOpen::shellAbsent:
        break;
    }
    return openInThisProcess(address);
}
