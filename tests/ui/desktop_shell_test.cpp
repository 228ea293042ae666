// The address opened through the desktop shell, the shell the user logged
// on with, where the system has one.

#include <gtest/gtest.h>

#include <windows.h>

#include <objbase.h>

#include <string>
#include <vector>

#include "tests/support/wait_until.h"
#include "tests/ui/recorded_opens.h"
#include "ui/desktop_shell_win.h"

namespace {

// Ties COM to a scope on one thread. A successful CoInitializeEx, including one that finds COM
// already started, needs its own CoUninitialize; a failed one must have none, hence the flag.
class ComOnThisThread {
public:
    ComOnThisThread() : started_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ComOnThisThread(const ComOnThisThread&) = delete;
    ComOnThisThread& operator=(const ComOnThisThread&) = delete;
    ~ComOnThisThread()
    {
        if (started_) CoUninitialize();
    }

private:
    bool started_;
};

TEST(DesktopShell, OpensTheAddressExactlyAsGiven)
{
    // Declared first so that it is destroyed last, after the recorder.
    const ComOnThisThread com;
    const RecordedOpens opens;
    const std::string address = "http://example.com/path/page.htm";
    const DesktopShellOpen result = openThroughDesktopShell(address);
    if (result == DesktopShellOpen::shellAbsent) GTEST_SKIP() << "no desktop shell on this system";
    ASSERT_EQ(result, DesktopShellOpen::opened);
    // The shell is another process, so the open may be recorded after the call has returned.
    ASSERT_TRUE(waitUntil([&] { return !opens.addresses().empty(); })) << "the shell opened nothing";
    EXPECT_EQ(opens.addresses(), std::vector<std::string>{address});
}

} // namespace
