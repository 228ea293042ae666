// Where the home link's address is opened: through the desktop shell, the
// shell the user logged on with; from this process only where the desktop
// has no shell window; and nowhere when the desktop shell is there but
// cannot be reached.

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/win/com_apartment.h"
#include "tests/ui/recorded_opens.h"
#include "ui/window/address_opener.h"
#include "ui/window/desktop_shell.h"

namespace {

// COM on the test's thread, as the program sets it up at start-up.
class DesktopShell : public testing::Test {
protected:
    void SetUp() override { startComApartment(); }
    void TearDown() override { releaseComApartment(); }
};

TEST_F(DesktopShell, OpensTheAddressExactlyAsGivenAndNotFromThisProcess)
{
    const RecordedOpens opens;
    const std::string address = "http://example.com/path/page.htm";
    const DesktopShellOpen result = openThroughDesktopShell(address);
    if (result == DesktopShellOpen::shellAbsent) GTEST_SKIP() << "no desktop shell on this system";
    ASSERT_EQ(result, DesktopShellOpen::opened);
    EXPECT_EQ(opens.settledAddresses(), std::vector<std::string>{address});
    EXPECT_FALSE(opens.anyOpenedFromThisProcess());
}

struct DesktopCloser {
    void operator()(HDESK desktop) const { CloseDesktop(desktop); }
};
using OwnedDesktop = std::unique_ptr<std::remove_pointer_t<HDESK>, DesktopCloser>;

// Runs `work` on a thread of its own that has no COM, and so cannot reach
// the desktop shell; on `desktop` when one is given.
void runOnThreadWithoutCom(const std::function<void()>& work, HDESK desktop = nullptr)
{
    std::thread([&] {
        if (desktop != nullptr && !SetThreadDesktop(desktop)) {
            ADD_FAILURE() << "cannot move the thread to the desktop: error " << GetLastError();
            return;
        }
        work();
    }).join();
}

// For as long as it lives, the desktop has a shell window: its own where
// it had none (Wine's desktop answers the shell's calls but names no shell
// window), as a desktop with Explorer on it has.
class ShellWindow {
public:
    ShellWindow()
    {
        if (GetShellWindow() != nullptr) return;
        using SetShellWindow = BOOL(WINAPI*)(HWND);
        const auto setShellWindow = reinterpret_cast<SetShellWindow>(
            reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("user32.dll"), "SetShellWindow")));
        window_ = CreateWindowExA(0, "STATIC", "shell", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        if (setShellWindow == nullptr || window_ == nullptr || !setShellWindow(window_))
            ADD_FAILURE() << "cannot give the desktop a shell window";
    }
    ShellWindow(const ShellWindow&) = delete;
    ShellWindow& operator=(const ShellWindow&) = delete;
    ~ShellWindow()
    {
        if (window_ != nullptr) DestroyWindow(window_);
    }

private:
    HWND window_ = nullptr;
};

TEST(AddressOpener, WhereTheDesktopShellIsThereButCannotBeReachedNothingOpens)
{
    // The way an elevated program meets a shell that restarts or refuses
    // it: the shell window is there, the calls to the shell fail.
    const ShellWindow shellWindow;
    ASSERT_NE(GetShellWindow(), nullptr);
    const RecordedOpens opens;
    DesktopShellOpen result = DesktopShellOpen::opened;
    bool opened = true;
    runOnThreadWithoutCom([&] {
        result = openThroughDesktopShell("http://example.com/");
        opened = openAddress("http://example.com/");
    });
    EXPECT_EQ(result, DesktopShellOpen::failed);
    EXPECT_FALSE(opened);
    EXPECT_EQ(opens.settledAddresses(), std::vector<std::string>{}) << "opened by this process, with its rights";
}

TEST(AddressOpener, WhereTheDesktopHasNoShellWindowThisProcessOpensTheAddressItself)
{
    // A desktop of the test's own, on which no shell ever ran.
    const OwnedDesktop desktop(CreateDesktopA("cadclean-no-shell", nullptr, nullptr, 0, GENERIC_ALL, nullptr));
    ASSERT_NE(desktop, nullptr) << "cannot make a desktop: error " << GetLastError();
    const RecordedOpens opens;
    const std::string address = "http://example.com/";
    bool shellWindowSeen = true;
    bool opened = false;
    runOnThreadWithoutCom(
        [&] {
            shellWindowSeen = GetShellWindow() != nullptr;
            opened = openAddress(address);
        },
        desktop.get());
    ASSERT_FALSE(shellWindowSeen) << "the new desktop has a shell window";
    EXPECT_TRUE(opened);
    EXPECT_EQ(opens.settledAddresses(), std::vector<std::string>{address});
    EXPECT_TRUE(opens.anyOpenedFromThisProcess());
}

} // namespace
