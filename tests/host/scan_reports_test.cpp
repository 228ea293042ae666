// The reports that close a scan, and the elapsed time they give.

#include "tests/host/scan_test_support.h"

namespace {

class ScanReports : public ScanTest {};

// The difference of the two ticks has to be taken modulo 2^32 and then divided by 1000, dropping
// the rest. From 0xFFFFF000 to 0x00001000 that is 0x2000 = 8192 ms, hence 8 seconds; a signed or
// wider subtraction would give a negative or huge time.
TEST_F(ScanReports, ElapsedSecondsSurviveAWrapOfTheUptimeCounter)
{
    struct Case {
        std::uint32_t start;
        std::uint32_t now;
        std::int32_t seconds;
    };
    const Case cases[] = {
        {1000, 1999, 0},
        {1000, 2000, 1},
        {0, 59999, 59},
        {5000, 80000, 75},
        {0xFFFFF000u, 0x00001000u, 8},              // the counter wrapped
        {0x7FFFFC18u, 0x80000BB8u, 4},              // passed 2^31
        {0x80000000u, 0x80000000u + 75000u, 75},    // started at 2^31
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0},
        {0, 0xFFFFFFFFu, 4294967},                  // the longest a scan can measure
    };
    for (const Case& c : cases) {
        // The state holds the tick as a signed number, so a start at 2^31 or later is negative
        // here and must be read back as unsigned.
        scanState.startTick = static_cast<std::int32_t>(c.start);
        fake::setUptimeReadings({c.now});
        EXPECT_EQ(measureElapsedSeconds(), c.seconds) << c.start << " -> " << c.now;
        // The measurement overwrites the start tick with the seconds. A second call without a new
        // start would take those seconds for a tick, so each scan may measure only once.
        EXPECT_EQ(scanState.startTick, c.seconds);
    }
}

TEST_F(ScanReports, CompletionSummaryHasTwoFormsAndWarnsOnlyAfterAFailure)
{
    struct Case {
        std::int32_t cleaned;
        std::int32_t failed;
        std::string summary;
        bool warns;
    };
    // The last row guards the total: 2147483647 + 2147483647 = 4294967294 does not fit a signed
    // 32-bit integer, so the sum must be formed in a wider type.
    const Case cases[] = {
        {0, 0, "全部文件扫描完毕！没有发现任何病毒现象！耗时：75秒", false},
        {3, 0, "全部文件扫描完毕！发现病毒一共3个，其中成功清除有：3个，清除失败有：0个！耗时：75秒", false},
        {2, 1, "全部文件扫描完毕！发现病毒一共3个，其中成功清除有：2个，清除失败有：1个！耗时：75秒", true},
        {0, 2, "全部文件扫描完毕！发现病毒一共2个，其中成功清除有：0个，清除失败有：2个！耗时：75秒", true},
        {2147483647, 2147483647,
         "全部文件扫描完毕！发现病毒一共4294967294个，其中成功清除有：2147483647个，清除失败有：2147483647个！耗时：75秒",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.summary);
        fake::reset();
        scanState.startTick = 1000;
        scanState.cleanedCount = c.cleaned;
        scanState.failedCount = c.failed;
        // 76000 - 1000 = 75000 ms, the 75 seconds in each summary.
        fake::setUptimeReadings({76000});

        writeCompletionReport();

        const std::string beforeBox = "\r\n\r\n" + c.summary + "\r\n";
        // After a failure the warning goes into the log behind the summary as well as into the
        // box.
        EXPECT_EQ(fake::logText(), c.warns ? beforeBox + "\r\n" + failureWarning : beforeBox);
        EXPECT_EQ(fake::caption(statusLabel), c.summary);
        ASSERT_EQ(fake::messageBoxes().size(), c.warns ? 1u : 0u);
        if (c.warns) {
            EXPECT_EQ(fake::messageBoxes()[0].text, failureWarning);
            EXPECT_EQ(fake::messageBoxes()[0].flags, 46u);
            EXPECT_FALSE(fake::messageBoxes()[0].caption);
            // The box opens when only the summary is logged; the warning line follows once the box
            // has returned.
            EXPECT_EQ(fake::messageBoxes()[0].logWhenShown, beforeBox);
        }
        // The counters' labels are left alone.
        EXPECT_TRUE(fake::captionHistory(cleanedLabel).empty());
        EXPECT_TRUE(fake::captionHistory(failedLabel).empty());
    }
}

TEST_F(ScanReports, StopReportLogsOneWordingAndShowsTheOther)
{
    scanState.startTick = static_cast<std::int32_t>(0xFFFFF000u);
    // Across the wrap, 0x1000 ticks before it and 0x1000 + 120000 after it make 128192 ms, so 128
    // seconds.
    fake::setUptimeReadings({0x00001000u + 120000u});
    writeStopReport();
    EXPECT_EQ(fake::logText(), "\r\n" + stopReport(128));
    EXPECT_EQ(fake::caption(statusLabel), stopCaption(128));
    EXPECT_EQ(scanState.startTick, 128);
    EXPECT_TRUE(fake::messageBoxes().empty());
}

} // namespace
