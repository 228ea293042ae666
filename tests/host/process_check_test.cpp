// The process check: what it logs for each state of the two targets, and
// the early end when a running target cannot be ended.

#include "scan/process_check.h"
#include "tests/host/scan_test_support.h"

namespace {

// Expected log texts, kept apart by target so that a row can show where the log breaks off when a
// target cannot be ended.
const std::string acadFound = "您还有AutoCAD在运行...程序将自动帮您退出...\r\n";
const std::string acadEnded = "终止CAD进程成功...\r\n";
const std::string virusFound = "发现一个CAD病毒在运行状态...\r\n";
const std::string virusEnded = "成功终止病毒运行...\r\n";
const std::string emptySummary = "\r\n全部文件扫描完毕！没有发现任何病毒现象！耗时：0秒\r\n";

struct ProcessCase {
    const char* name;
    std::vector<fake::Process> processes;
    // Compared with the whole log after the banner, so any extra or missing line fails the row.
    std::string logAfterBanner;
    // In the order of termination, not of the process list: with dwgrun.exe as 1 and acad.exe as 2
    // the row expects {2, 1}, since acad.exe is dealt with first.
    std::vector<std::uint32_t> terminated;
    std::vector<std::string> stillRunning;
};

class ProcessCheck : public ScanTest {};

TEST_F(ProcessCheck, LogsAndEndsEachTarget)
{
    // A failure text ends the expected log with no walk opening and no summary, because the scan
    // stops there. With acad.exe not terminable, dwgrun.exe is therefore still running afterwards.
    // A process that vanishes before its termination counts as a failure too, though nothing is
    // left running.
    const ProcessCase cases[] = {
        {"neither runs", {{.processId = 1, .imageName = "explorer.exe"}},
         noProcessRunning + emptySummary, {}, {"explorer.exe"}},
        {"both run and are ended",
         {{.processId = 1, .imageName = "dwgrun.exe"}, {.processId = 2, .imageName = "acad.exe"}},
         acadFound + acadEnded + virusFound + virusEnded + walkOpening + emptySummary, {2, 1}, {}},
        {"acad.exe cannot be ended",
         {{.processId = 2, .imageName = "acad.exe", .terminable = false}, {.processId = 3, .imageName = "dwgrun.exe"}},
         acadFound + "终止CAD进程失败...请您在安全模式上杀毒...", {}, {"acad.exe", "dwgrun.exe"}},
        {"dwgrun.exe cannot be ended", {{.processId = 3, .imageName = "dwgrun.exe", .terminable = false}},
         "AutoCAD不在运行状态...\r\n" + virusFound + "病毒进程终止失败...请您在安全模式上杀毒...", {}, {"dwgrun.exe"}},
        {"an image name in capitals counts", {{.processId = 5, .imageName = "ACAD.EXE"}},
         acadFound + acadEnded + "没有发现CAD病毒可疑进程...\r\n" + walkOpening + emptySummary, {5}, {}},
        {"of two acad.exe the first is ended and the scan goes on",
         {{.processId = 6, .imageName = "acad.exe"}, {.processId = 7, .imageName = "acad.exe"}},
         acadFound + acadEnded + "没有发现CAD病毒可疑进程...\r\n" + walkOpening + emptySummary, {6}, {"acad.exe"}},
        {"acad.exe ends by itself before it is terminated",
         {{.processId = 8, .imageName = "acad.exe", .endsBeforeTermination = true}},
         acadFound + "终止CAD进程失败...请您在安全模式上杀毒...", {}, {}},
        {"a name without the extension is not the target", {{.processId = 9, .imageName = "acad"}},
         noProcessRunning + emptySummary, {}, {"acad"}},
    };
    for (const ProcessCase& c : cases) {
        SCOPED_TRACE(c.name);
        fake::reset();
        // The order matters: of two acad.exe the first one added, 6, is ended and 7 stays.
        for (const fake::Process& process : c.processes) fake::addProcess(process);

        runScan();

        EXPECT_EQ(fake::logText(), banner + c.logAfterBanner);
        EXPECT_EQ(fake::terminatedProcessIds(), c.terminated);
        EXPECT_EQ(fake::runningImageNames(), c.stillRunning);
        expectIdleAndClosed();
    }
}

TEST_F(ProcessCheck, AnEarlyEndTouchesNoFileCounterOrLabel)
{
    // An infection name, so a walk that did start would delete it.
    fake::addFile("c:\\acad.lsp");
    fake::addProcess({.processId = 3, .imageName = "dwgrun.exe", .terminable = false});
    runScan();

    EXPECT_TRUE(fake::openedPatterns().empty());
    EXPECT_TRUE(fake::exists("c:\\acad.lsp"));
    // One sum covers the three counters, which only count upwards from 0.
    EXPECT_EQ(scanState.filesScanned + scanState.cleanedCount + scanState.failedCount, 0);
    for (Control label : {statusLabel, filesLabel, cleanedLabel, failedLabel})
        EXPECT_TRUE(fake::captionHistory(label).empty()) << label;
    EXPECT_TRUE(fake::messageBoxes().empty());
}

// The platform is not reset between the scans, so the list of terminated ids spans both: {1, 2}
// shows that the second scan found and ended the new process itself.
TEST_F(ProcessCheck, EveryScanLooksAgain)
{
    fake::addProcess({.processId = 1, .imageName = "acad.exe"});
    runScan();
    EXPECT_TRUE(contains(fake::logText(), acadEnded));
    fake::addProcess({.processId = 2, .imageName = "Acad.exe"});
    runScan();
    EXPECT_TRUE(contains(fake::logText(), acadEnded));
    EXPECT_EQ(fake::terminatedProcessIds(), (std::vector<std::uint32_t>{1, 2}));
}

TEST(IsProcessRunning, ComparesWholeNamesIgnoringCase)
{
    // A plain TEST has no fixture to clear the platform, so it does this itself.
    fake::reset();
    fake::addProcess({.processId = 1, .imageName = "System"});
    // An empty image name must neither match nor end the search, as the match for acad.exe comes
    // after it.
    fake::addProcess({.processId = 2, .imageName = ""});
    fake::addProcess({.processId = 3, .imageName = "AcAd.ExE"});
    EXPECT_TRUE(isProcessRunning("acad.exe"));
    EXPECT_TRUE(isProcessRunning("system"));
    // A mere prefix of AcAd.ExE, so a comparison cut to the shorter name would wrongly succeed.
    EXPECT_FALSE(isProcessRunning("acad"));
    EXPECT_FALSE(isProcessRunning("dwgrun.exe"));
}

} // namespace
