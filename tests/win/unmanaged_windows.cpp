// Under Wine on an X server with no window manager, hiding or destroying a
// visible top-level window waits two seconds for a window manager that never
// answers. Wine reads a program's own settings when its display driver
// starts, so before the first window exists this program's windows are made
// unmanaged (Wine then places and stacks them itself, as Windows does).
// Nothing is written when the program runs on Windows.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

bool runningUnderWine()
{
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

class UnmanagedWindows : public testing::Environment {
public:
    void SetUp() override
    {
        if (!runningUnderWine()) return;
        char module[MAX_PATH];
        const std::string path(module, GetModuleFileNameA(nullptr, module, MAX_PATH));
        const std::string key = "Software\\Wine\\AppDefaults\\" +
                                path.substr(path.find_last_of('\\') + 1) + "\\X11 Driver";
        HKEY settings = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                            &settings, nullptr) != ERROR_SUCCESS)
            return;
        RegSetValueExA(settings, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>("N"), 2);
        RegCloseKey(settings);
    }
};

[[maybe_unused]] testing::Environment* const unmanagedWindows =
    testing::AddGlobalTestEnvironment(new UnmanagedWindows);

} // namespace
