// A whole scan over several drives of the test platform: walk order, the
// exact log, the labels and the counters.

#include "scan/directory_walk.h"
#include "tests/host/scan_test_support.h"

namespace {

// Nine files on three drives, with infection names in each situation that matters: removable, in
// use, read-only, in other letter case, and as the name of a directory. The expected logs and
// counts below all follow from this set and from the order in which it is added.
class FullScan : public ScanTest {
protected:
    void SetUp() override
    {
        ScanTest::SetUp();
        fake::addDirectory("c:\\Windows");
        fake::addFile("c:\\boot.ini");
        fake::addFile("c:\\Windows\\ACAD.LSP");
        fake::addFile("d:\\lcm.fas", fake::archive, false);           // in use
        fake::addFile("d:\\drawing.dwg");
        fake::addDirectory("d:\\proj", fake::directory | fake::hidden | fake::systemFile);
        fake::addDirectory("d:\\acad.lsp");                            // a directory, not a file
        fake::addFile("d:\\acad.lsp\\notes.txt");
        fake::addFile("d:\\proj\\acad.lsp", fake::readOnly);
        fake::addFile("d:\\proj\\acaddoc.lsp");
        // The folder deep is not added by itself; addFile makes it on the way, as a plain
        // directory.
        fake::addFile("d:\\proj\\deep\\Dwgrun.EXE");
        fake::addFile("f:\\acad.vlx");
        fake::addProcess({.processId = 4, .imageName = "explorer.exe"});
        fake::addProcess({.processId = 100, .imageName = "acad.exe"});
        fake::addProcess({.processId = 200, .imageName = "dwgrun.exe"});
        // The first reading is taken as the start and the second as the end: 76000 - 1000 ms gives
        // the 75 seconds in the summary.
        fake::setUptimeReadings({1000, 76000});
    }
};

// The 8 counts attempts, not files: four files are removed, and the two that cannot be deleted,
// d:\lcm.fas and d:\proj\acad.lsp, fail twice each.
const std::string summary = "全部文件扫描完毕！发现病毒一共8个，其中成功清除有：4个，清除失败有：4个！耗时：75秒";

TEST_F(FullScan, WritesTheWholeLogInWalkOrder)
{
    runScan();

    const std::string beforeBox =
        banner +
        "您还有AutoCAD在运行...程序将自动帮您退出...\r\n终止CAD进程成功...\r\n"
        "发现一个CAD病毒在运行状态...\r\n成功终止病毒运行...\r\n" +
        walkOpening +
        "\r\n病毒清除失败： d:\\lcm.fas"
        "\r\n病毒清除失败： d:\\lcm.fas"
        "\r\n病毒清除成功： f:\\acad.vlx"
        "\r\n病毒清除成功： c:\\Windows\\ACAD.LSP"
        "\r\n病毒清除成功： d:\\proj\\acaddoc.lsp"
        "\r\n病毒清除失败： d:\\proj\\acad.lsp"
        "\r\n病毒清除失败： d:\\proj\\acad.lsp"
        "\r\n病毒清除成功： d:\\proj\\deep\\Dwgrun.EXE"
        "\r\n" + summary + "\r\n";
    // The warning reaches the log after the box: logWhenShown below must still equal beforeBox,
    // without it.
    EXPECT_EQ(fake::logText(), beforeBox + "\r\n" + failureWarning);

    ASSERT_EQ(fake::messageBoxes().size(), 1u);
    const fake::MessageBoxCall& box = fake::messageBoxes()[0];
    EXPECT_EQ(box.text, failureWarning);
    EXPECT_EQ(box.flags, 46u);
    EXPECT_FALSE(box.caption.has_value());
    EXPECT_EQ(box.logWhenShown, beforeBox);

    // The ids are in the order of termination, AutoCAD before the virus process. explorer.exe,
    // with id 4, must be left running.
    EXPECT_EQ(fake::terminatedProcessIds(), (std::vector<std::uint32_t>{100, 200}));
    expectIdleAndClosed();
}

TEST_F(FullScan, ShowsCountsInTheLabelsAndKeepsTheCounters)
{
    runScan();

    // Files are counted once each, whatever their name, so this 9 includes boot.ini and notes.txt,
    // and a file that fails twice still adds one.
    EXPECT_EQ(fake::caption(filesLabel), "扫描文件数：9个");
    EXPECT_EQ(fake::caption(cleanedLabel), "病毒清除成功：4个");
    EXPECT_EQ(fake::caption(failedLabel), "病毒清除失败：4个");
    EXPECT_EQ(fake::caption(statusLabel), summary);
    EXPECT_EQ(fake::repaints(cleanedLabel),
              (std::vector<std::string>{"病毒清除成功：1个", "病毒清除成功：2个", "病毒清除成功：3个", "病毒清除成功：4个"}));
    EXPECT_EQ(fake::repaints(failedLabel),
              (std::vector<std::string>{"病毒清除失败：1个", "病毒清除失败：2个", "病毒清除失败：3个", "病毒清除失败：4个"}));
    // These two labels do change during the scan, but the engine asks for no repaint of them.
    EXPECT_TRUE(fake::repaints(filesLabel).empty());
    EXPECT_TRUE(fake::repaints(statusLabel).empty());

    // The status line named each file as it was counted, stored case kept.
    const auto& status = fake::captionHistory(statusLabel);
    // The last caption is the summary, already checked above, so it is left off here.
    EXPECT_EQ(std::vector<std::string>(status.begin(), status.end() - 1),
              (std::vector<std::string>{
                  "正在查杀文件： c:\\boot.ini", "正在查杀文件： d:\\lcm.fas", "正在查杀文件： d:\\drawing.dwg",
                  "正在查杀文件： f:\\acad.vlx", "正在查杀文件： c:\\Windows\\ACAD.LSP",
                  "正在查杀文件： d:\\proj\\acad.lsp", "正在查杀文件： d:\\proj\\acaddoc.lsp",
                  "正在查杀文件： d:\\acad.lsp\\notes.txt", "正在查杀文件： d:\\proj\\deep\\Dwgrun.EXE"}));

    EXPECT_EQ(scanState.filesScanned, 9);
    EXPECT_EQ(scanState.cleanedCount, 4);
    EXPECT_EQ(scanState.failedCount, 4);
    // By the end startTick no longer holds a start time but the elapsed seconds: (76000 - 1000) /
    // 1000 = 75.
    EXPECT_EQ(scanState.startTick, 75);
}

TEST_F(FullScan, WalksBreadthFirstAcrossAllDrivesAndSkipsQ)
{
    fake::addFile("q:\\acad.lsp");
    runScan();

    std::vector<std::string> listed;  // each directory once, in the order its listings were made
    // A folder is listed twice, and the name checks between or after do not end in "*.*", so its
    // repeats are neighbours here and collapse into one. A folder visited again later would appear
    // a second time and fail the comparison.
    for (const std::string& pattern : fake::openedPatterns())
        if (pattern.ends_with("*.*") && (listed.empty() || listed.back() != pattern)) listed.push_back(pattern);
    std::vector<std::string> expected;
    // Each root is expected, also those of drives that do not exist, since the test platform
    // records a pattern before it looks for the drive.
    for (const char* root : driveRoots) expected.push_back(std::string(root) + "*.*");
    // Folders one level down come in the order their parents listed them, and deep, a level
    // further, comes last.
    for (const char* deeper : {"c:\\Windows\\", "d:\\proj\\", "d:\\acad.lsp\\", "d:\\proj\\deep\\"})
        expected.push_back(std::string(deeper) + "*.*");
    EXPECT_EQ(listed, expected);

    // Two listings and 25 name checks in every directory, present or not.
    EXPECT_EQ(fake::openedPatterns().size(), 27u * expected.size());
    // The file has an infection name and could be deleted, so its survival shows that the drive
    // was not visited.
    EXPECT_TRUE(fake::exists("q:\\acad.lsp"));
    EXPECT_FALSE(contains(fake::logText(), "q:"));
}

TEST_F(FullScan, RemovesInfectionFilesAndNothingElse)
{
    runScan();

    for (const char* gone : {"c:\\Windows\\ACAD.LSP", "d:\\proj\\acaddoc.lsp", "d:\\proj\\deep\\Dwgrun.EXE", "f:\\acad.vlx"})
        EXPECT_FALSE(fake::exists(gone)) << gone;
    // d:\acad.lsp survives because it is a directory, and the last two because their deletion is
    // refused.
    for (const char* kept : {"c:\\boot.ini", "d:\\drawing.dwg", "d:\\acad.lsp", "d:\\acad.lsp\\notes.txt",
                             "d:\\lcm.fas", "d:\\proj\\acad.lsp"})
        EXPECT_TRUE(fake::exists(kept)) << kept;
    // The undeletable copies were each tried twice, nothing else was tried.
    EXPECT_EQ(fake::deletionAttempts(),
              (std::vector<std::string>{"d:\\lcm.fas", "d:\\lcm.fas", "f:\\acad.vlx", "c:\\Windows\\ACAD.LSP",
                                        "d:\\proj\\acaddoc.lsp", "d:\\proj\\acad.lsp", "d:\\proj\\acad.lsp",
                                        "d:\\proj\\deep\\Dwgrun.EXE"}));
}

TEST_F(FullScan, ASecondScanRestartsCountersButKeepsLabelsUntilRewritten)
{
    runScan();
    // Only the undeletable files are left: the second scan finds nothing new
    // to clean, so the cleaned label keeps the first scan's count.
    fake::setUptimeReadings({5000, 5500});
    runScan();

    // The banner at the start, and its greeting found once, show that the second scan began a new
    // log instead of adding to the first.
    EXPECT_TRUE(fake::logText().starts_with(banner));
    EXPECT_EQ(countOf(fake::logText(), "欢迎使用"), 1);
    EXPECT_EQ(scanState.cleanedCount, 0);
    EXPECT_EQ(scanState.failedCount, 4);
    // The first scan removed four of the nine files. Left are boot.ini, lcm.fas, drawing.dwg,
    // notes.txt and the read-only acad.lsp.
    EXPECT_EQ(scanState.filesScanned, 5);
    EXPECT_EQ(fake::caption(cleanedLabel), "病毒清除成功：4个");
    EXPECT_EQ(fake::caption(filesLabel), "扫描文件数：5个");
    // 5500 - 5000 is 500 ms, and the division into whole seconds drops it to 0.
    EXPECT_TRUE(contains(fake::logText(), "发现病毒一共4个，其中成功清除有：0个，清除失败有：4个！耗时：0秒"));
    // One box for each scan, since both had failures to warn about.
    EXPECT_EQ(fake::messageBoxes().size(), 2u);
}

TEST_F(FullScan, AnEmptyMachineWritesNoResultLine)
{
    // Clears away the drives and processes that SetUp added, so the walk meets no drive at all.
    fake::reset();
    // 999 ms is the longest time that still counts as 0 seconds.
    fake::setUptimeReadings({0, 999});
    runScan();
    EXPECT_EQ(fake::logText(), banner + noProcessRunning + "\r\n全部文件扫描完毕！没有发现任何病毒现象！耗时：0秒\r\n");
    // No file was listed: the files label and the counters' labels keep
    // their captions, the status line gets only the summary.
    EXPECT_TRUE(fake::captionHistory(filesLabel).empty());
    EXPECT_TRUE(fake::captionHistory(cleanedLabel).empty());
    EXPECT_EQ(fake::captionHistory(statusLabel).size(), 1u);
    EXPECT_TRUE(fake::messageBoxes().empty());
}

} // namespace
