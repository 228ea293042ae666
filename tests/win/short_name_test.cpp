// A file that the system's exact-name search finds only through its short
// 8.3 alias survives the name checks. Windows lets a process with the
// restore privilege give a file any free short name on a volume that keeps
// them; elsewhere (Wine, volumes without short names) the test says why it
// cannot run.

#include <gtest/gtest.h>

#include <cwchar>

#include "platform/file_ops.h"
#include "platform/win/window_ops_win.h"
#include "scan/infection_removal.h"
#include "scan/scan_procedure.h"
#include "tests/support/test_folder.h"
#include "tests/support/window_text.h"
#include "tests/win/test_window.h"

namespace {

// Setting a short name needs the restore privilege switched on.
bool enableRestorePrivilege()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    const bool enabled = LookupPrivilegeValueA(nullptr, "SeRestorePrivilege", &privileges.Privileges[0].Luid) &&
                         AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
                         GetLastError() == ERROR_SUCCESS;
    CloseHandle(token);
    return enabled;
}

// Through the native call that SetFileShortName wraps: Wine exports
// SetFileShortName as a stub that aborts the program, whereas its native
// call refuses an information class it does not know.
bool setShortName(const std::string& path, const wchar_t* shortName)
{
    constexpr int fileShortNameInformation = 40;
    struct IoStatus {
        void* status;
        ULONG_PTR information;
    };
    struct ShortName {
        ULONG length;
        WCHAR name[13];
    };
    using SetInformationFile = LONG(WINAPI*)(HANDLE, IoStatus*, void*, ULONG, int);
    const auto setInformationFile = reinterpret_cast<SetInformationFile>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtSetInformationFile")));
    if (setInformationFile == nullptr) return false;

    ShortName request{static_cast<ULONG>(wcslen(shortName) * sizeof(WCHAR)), {}};
    wcsncpy(request.name, shortName, 12);
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_ALL | DELETE, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    IoStatus io{};
    const LONG status = setInformationFile(file, &io, &request, sizeof request, fileShortNameInformation);
    CloseHandle(file);
    return status >= 0;
}

TEST(ShortNameAlias, AFileFoundThroughItsAliasIsKept)
{
    TestFolder folder;
    folder.addFile("my_start.lsp");
    if (!enableRestorePrivilege() || !setShortName(folder / "my_start.lsp", L"ACAD.LSP"))
        GTEST_SKIP() << "this system cannot give a file a chosen short name";
    {
        FindState probe;
        if (findFile(folder / "acad.lsp", nonDirectories, probe) != "my_start.lsp")
            GTEST_SKIP() << "this system's exact-name search does not match short names";
    }

    TestWindow window;
    scanState = {};  // a scan runs: the stop tests must not end the checks
    FindState search;
    SearchFolder searched(folder.path());
    EXPECT_TRUE(runInfectionChecks(searched, search));

    EXPECT_TRUE(pathExists(folder / "my_start.lsp"));
    EXPECT_EQ(windowText(window.log), "");
    EXPECT_EQ(scanState.cleanedCount + scanState.failedCount, 0);
}

} // namespace
