// A file found only through its short 8.3 alias is not an infection: the
// scan treats the search as if it had found nothing.

#include "tests/host/scan_test_support.h"

namespace {

class ShortNameAlias : public ScanTest {
protected:
    // A scan of one folder holding `file`; what it left behind.
    struct Outcome {
        std::string log;
        int pumps = 0;
        std::vector<std::string> deletions;
    };

    static Outcome scanWith(const std::string& file, const std::string& shortName)
    {
        fake::reset();
        fake::addFile(file);
        if (!shortName.empty()) fake::setShortName(file, shortName);
        fake::addFile("d:\\tools\\acad.lsp");
        fake::setUptimeReadings({0, 2000});
        runScan();
        return {fake::logText(), fake::pumpCount(), fake::deletionAttempts()};
    }
};

TEST_F(ShortNameAlias, AFileWhoseAliasIsAnInfectionNameIsKeptAndNeverMentioned)
{
    const struct {
        const char* file;
        const char* alias;
    } cases[] = {
        {"d:\\tools\\my_start.lsp", "ACAD.LSP"},           // matched twice, by both acad.lsp checks
        {"d:\\tools\\acaddoc_backup.lsp", "ACADDOC.LSP"},
        {"d:\\tools\\Dwgrun Launcher.exe", "DWGRUN.EXE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Outcome plain = scanWith(c.file, "");
        const Outcome aliased = scanWith(c.file, c.alias);

        EXPECT_TRUE(fake::exists(c.file));
        EXPECT_FALSE(fake::exists("d:\\tools\\acad.lsp"));
        // Exactly as if the alias did not exist: the same log, the same stop
        // tests, the same deletions (only the real acad.lsp).
        EXPECT_EQ(aliased.log, plain.log);
        EXPECT_EQ(aliased.pumps, plain.pumps);
        EXPECT_EQ(aliased.deletions, (std::vector<std::string>{"d:\\tools\\acad.lsp"}));
        EXPECT_EQ(scanState.cleanedCount, 1);
        EXPECT_EQ(scanState.failedCount, 0);
        expectIdleAndClosed();
    }
}

TEST_F(ShortNameAlias, ALongNameInAnotherLetterCaseIsStillAnInfection)
{
    fake::addFile("d:\\ACAD.Lsp");
    fake::setShortName("d:\\ACAD.Lsp", "ACAD.LSP");
    runScan();
    EXPECT_FALSE(fake::exists("d:\\ACAD.Lsp"));
    EXPECT_TRUE(contains(fake::logText(), "\r\n病毒清除成功： d:\\ACAD.Lsp"));
}

} // namespace
