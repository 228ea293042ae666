#include <gtest/gtest.h>

#include <string>

#include "ui/window/browser_command.h"

namespace {

struct BrowserCommandCase {
    const char* registered;
    const char* expected;
};

TEST(BrowserCommandTest, CutsTheRegisteredCommandBeforeItsAddressPlaceholder)
{
    const BrowserCommandCase cases[] = {
        // The quoted placeholder goes with its opening quote.
        {R"("C:\Web\browser.exe" -url "%1")", R"("C:\Web\browser.exe" -url  http://example.com/)"},
        {R"(C:\Web\browser.exe %1)", R"(C:\Web\browser.exe  http://example.com/)"},
        // A quoted placeholder wins over an earlier bare one.
        {R"(browser.exe %1 "%1")", R"(browser.exe %1  http://example.com/)"},
        // Quotes that are not right around it do not count.
        {R"(browser.exe "-x %1")", R"(browser.exe "-x  http://example.com/)"},
        {R"(C:\Web\browser.exe -nohome)", R"(C:\Web\browser.exe -nohome http://example.com/)"},
        {"", " http://example.com/"},
    };
    for (const BrowserCommandCase& row : cases) {
        SCOPED_TRACE(row.registered);
        EXPECT_EQ(browserCommandLine(row.registered, "http://example.com/"), row.expected);
    }
}

} // namespace
