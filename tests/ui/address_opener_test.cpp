// Where the home link's address is opened: through the desktop shell, the
// shell the user logged on with, and from this process only where no
// desktop shell answers.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/com_apartment_win.h"
#include "tests/support/wait_until.h"
#include "tests/ui/recorded_opens.h"
#include "ui/address_opener_win.h"
#include "ui/desktop_shell_win.h"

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
    ASSERT_TRUE(waitUntil([&] { return !opens.addresses().empty(); })) << "the shell opened nothing";
    EXPECT_EQ(opens.addresses(), std::vector<std::string>{address});
    EXPECT_FALSE(opens.anyOpenedFromThisProcess());
}

TEST(AddressOpener, WhereNoDesktopShellAnswersThisProcessOpensTheAddressItself)
{
    const RecordedOpens opens;
    const std::string address = "http://example.com/";
    bool opened = false;
    // A thread without COM reaches no desktop shell.
    std::thread([&] { opened = openAddress(address); }).join();
    EXPECT_TRUE(opened);
    ASSERT_TRUE(waitUntil([&] { return !opens.addresses().empty(); })) << "nothing was opened";
    EXPECT_EQ(opens.addresses(), std::vector<std::string>{address});
    EXPECT_TRUE(opens.anyOpenedFromThisProcess());
}

} // namespace
