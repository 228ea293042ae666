// The window's event handlers around a scan: stop, close, and a scan
// started again while one runs.

#include "scan/directory_walk.h"
#include "tests/host/scan_test_support.h"
#include "ui/window_events.h"

namespace {

class WindowEvents : public ScanTest {
protected:
    void SetUp() override
    {
        ScanTest::SetUp();
        onMainWindowCreated();
        for (int i = 0; i < 3; ++i) fake::addFile("c:\\dir" + std::to_string(i) + "\\acad.lsp");
    }
};

TEST_F(WindowEvents, StopDoesNothingWhileNoScanRuns)
{
    fake::clickStop();
    fake::clickScan();
    const std::string log = fake::logText();
    const std::string status = fake::caption(statusLabel);
    const std::size_t statusWrites = fake::captionHistory(statusLabel).size();

    fake::clickStop();

    EXPECT_EQ(fake::logText(), log);
    EXPECT_EQ(fake::caption(statusLabel), status);
    EXPECT_EQ(fake::captionHistory(statusLabel).size(), statusWrites);
    EXPECT_EQ(scanState.stopFlag, 1);
}

TEST_F(WindowEvents, OnlyTheFirstOfTwoStopsReports)
{
    fake::atPumpNumber(10, [] {
        fake::clickStop();
        fake::clickStop();
    });
    fake::clickScan();
    EXPECT_EQ(countOf(fake::logText(), "您手动终止了查杀"), 1);
    EXPECT_EQ(fake::captionHistory(statusLabel).back(), stopCaption(0));
}

TEST_F(WindowEvents, CloseEndsTheProgramInTheMiddleOfAScan)
{
    fake::atPump([] { return scanState.cleanedCount == 1; }, fake::closeWindow);
    try {
        fake::clickScan();
        FAIL() << "the scan went on after the close";
    } catch (const fake::ProgramExit& exit) {
        EXPECT_EQ(exit.exitCode, 0u);
    }
    EXPECT_EQ(scanState.stopFlag, 1);
    EXPECT_FALSE(contains(fake::logText(), "全部文件扫描完毕"));
    EXPECT_FALSE(contains(fake::logText(), "您手动终止了查杀"));
    EXPECT_TRUE(fake::exists("c:\\dir2\\acad.lsp"));
}

TEST_F(WindowEvents, APressOnScanDuringAScanIsIgnored)
{
    fake::atPump([] { return scanState.cleanedCount == 1; }, fake::clickScan);
    fake::clickScan();
    const std::string& log = fake::logText();
    EXPECT_EQ(countOf(log, "欢迎使用"), 1);
    EXPECT_EQ(countOf(log, "病毒清除成功："), 3);
    EXPECT_TRUE(contains(log, "全部文件扫描完毕！发现病毒一共3个"));
    // After the ignored press a scan can be started again.
    fake::clickScan();
    EXPECT_TRUE(contains(fake::logText(), "没有发现任何病毒现象"));
}

TEST_F(WindowEvents, TheEngineSurvivesAScanStartedFromItsOwnEventPump)
{
    // The engine itself does not refuse a nested scan: the nested one runs
    // whole with a queue and a search of its own, and the outer scan ends
    // at its next stop test without a report.
    fake::atPump([] { return scanState.cleanedCount == 1; }, runScan);
    runScan();

    const std::string& log = fake::logText();
    EXPECT_TRUE(log.starts_with(banner));
    EXPECT_EQ(countOf(log, "欢迎使用"), 1);
    EXPECT_EQ(countOf(log, "全部文件扫描完毕"), 1);
    EXPECT_TRUE(contains(log, "发现病毒一共2个"));
    EXPECT_FALSE(fake::exists("c:\\dir2\\acad.lsp"));
    expectIdleAndClosed();
}

TEST_F(WindowEvents, OnceTheWalkHasCompletedStopAndScanChangeNothing)
{
    // A removal that fails brings up the warning box, whose own message
    // loop delivers the presses that were on their way.
    fake::addFile("c:\\locked\\acad.lsp", fake::archive, false);
    fake::whileBoxShown([] {
        fake::clickStop();
        fake::clickScan();
    });
    fake::clickScan();

    ASSERT_EQ(fake::messageBoxes().size(), 1u);
    EXPECT_EQ(fake::logText(), fake::messageBoxes()[0].logWhenShown + "\r\n" + failureWarning);
    const std::string& status = fake::caption(statusLabel);
    EXPECT_TRUE(status.starts_with("全部文件扫描完毕！") && contains(fake::logText(), status)) << status;
    EXPECT_EQ(countOf(fake::logText(), "您手动终止了查杀"), 0);
    expectIdleAndClosed();
}

} // namespace
