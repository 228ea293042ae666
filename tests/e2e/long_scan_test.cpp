// What the user can do while a scan runs: stop it, press scan again, close
// the window. The fixture is a tree of many folders, so that a scan lasts
// long enough to be caught in the middle of its walk.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/fixture_drives.h"
#include "tests/e2e/log_lines.h"
#include "tests/e2e/program_session.h"
#include "tests/support/user_input.h"

namespace {

constexpr int branches = 20;
constexpr int leavesPerBranch = 40;
// Met at the very start of the walk, and below the leaves, where only a
// walk that has been through every leaf arrives.
constexpr char earlyInfection[] = "d:\\acad.fas";
constexpr char lateInfection[] = "d:\\tree\\a07\\b13\\last\\acad.vlx";
constexpr char walkInTree[] = "正在查杀文件： d:\\tree\\";

std::string twoDigits(int value)
{
    return std::string(1, static_cast<char>('0' + value / 10)) + static_cast<char>('0' + value % 10);
}

class LongScan : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        for (const char* root : {"d:\\", "e:\\"}) ASSERT_TRUE(emptyFixtureDrive(root));
        // Each branch holds a file, so the status line shows the walk
        // passing through the tree; the leaves are empty folders.
        ASSERT_TRUE(writeFile("d:\\tree\\index.txt", "index"));
        for (int branch = 0; branch < branches; ++branch) {
            const std::string folder = "d:\\tree\\a" + twoDigits(branch) + "\\";
            ASSERT_TRUE(writeFile(folder + "part.txt", "part"));
            for (int leaf = 0; leaf < leavesPerBranch; ++leaf)
                ASSERT_TRUE(makeDirectories(folder + "b" + twoDigits(leaf)));
        }
    }

    void SetUp() override
    {
        ASSERT_TRUE(writeFile(earlyInfection, "early"));
        ASSERT_TRUE(writeFile(lateInfection, "late"));
        filesBefore = countFiles(scannedRoots);
        ASSERT_TRUE(program.start());
    }

    // Starts a scan and returns once its walk is inside the tree.
    void scanIntoTheTree()
    {
        ASSERT_TRUE(program.press(ProgramControl::scanButton));
        ASSERT_TRUE(waitUntil([&] { return program.text(ProgramControl::statusLabel).starts_with(walkInTree); }, 120000))
            << "the walk never reached the tree; status: " << readable(program.text(ProgramControl::statusLabel));
    }

    ProgramSession program;
    int filesBefore = 0;
};

TEST_F(LongScan, StopEndsTheWalkWithTheStopReportAndFurtherStopsDoNothing)
{
    ASSERT_NO_FATAL_FAILURE(scanIntoTheTree());
    // Two quick presses: the first stops the scan; the second finds it
    // stopped, whether it comes within the same event pump or after the
    // scan has returned.
    const POINT stop = centreOf(program.control(ProgramControl::stopButton));
    clickAt(stop);
    clickAt(stop);
    ASSERT_TRUE(waitUntil([&] { return program.text(ProgramControl::statusLabel).starts_with("您手动停止了"); }, 15000));
    // Handled after both presses, once the scan has returned.
    ASSERT_TRUE(program.press(ProgramControl::stopButton));

    // The stop line ends the log, with the same seconds as the status line.
    std::vector<std::string> expected = scanOpeningLines(ProcessesAtStart::noneRunning);
    expected.insert(expected.end(), {"", cleanedLine(earlyInfection), stopLogPattern});
    const std::string log = program.text(ProgramControl::logBox);
    EXPECT_TRUE(logMatches(log, expected));
    const std::string status = program.text(ProgramControl::statusLabel);
    EXPECT_TRUE(lineMatches(status, stopStatusPattern)) << readable(status);
    EXPECT_EQ(numberIn(splitLines(log).back(), stopLogPattern), numberIn(status, stopStatusPattern));

    // A press between scans changes nothing.
    const std::string files = program.text(ProgramControl::filesLabel);
    ASSERT_TRUE(program.press(ProgramControl::stopButton));
    EXPECT_EQ(program.text(ProgramControl::logBox), log);
    EXPECT_EQ(program.text(ProgramControl::statusLabel), status);
    EXPECT_EQ(program.text(ProgramControl::filesLabel), files);
    EXPECT_TRUE(fileExists(lateInfection)) << "the stopped walk went on";
}

TEST_F(LongScan, ScanPressDuringAScanIsIgnored)
{
    ASSERT_TRUE(program.press(ProgramControl::scanButton));
    ASSERT_TRUE(waitUntil(
        [&] { return program.text(ProgramControl::logBox).find(cleanedLine(earlyInfection)) != std::string::npos; },
        120000));
    ASSERT_TRUE(program.press(ProgramControl::scanButton));

    // One scan ran from start to end: a scan started over would have cleared
    // the log and no longer met the file removed at the start.
    ASSERT_TRUE(waitUntil([&] { return program.text(ProgramControl::statusLabel).starts_with("全部文件扫描完毕"); },
                          300000))
        << "the scan did not finish; status: " << readable(program.text(ProgramControl::statusLabel));
    EXPECT_TRUE(logMatches(program.text(ProgramControl::logBox),
                           completedScanLog(ProcessesAtStart::noneRunning,
                                            {cleanedLine(earlyInfection), cleanedLine(lateInfection)}, 2, 0)));
    EXPECT_EQ(program.text(ProgramControl::filesLabel), filesCaption(filesBefore))
        << readable(program.text(ProgramControl::filesLabel));
    EXPECT_EQ(program.text(ProgramControl::cleanedLabel), cleanedCaption(2));
    EXPECT_EQ(program.messageBoxWindow(), nullptr) << "a warning box after a scan without failures";
}

TEST_F(LongScan, TheCloseBoxEndsTheProgramInTheMiddleOfAScan)
{
    ASSERT_NO_FATAL_FAILURE(scanIntoTheTree());
    ASSERT_TRUE(program.clickCloseBox());
    ASSERT_TRUE(program.process().waitForExit(15000)) << "the program still runs";
    EXPECT_EQ(program.process().exitCode(), 0u);
    EXPECT_TRUE(fileExists(lateInfection)) << "the walk went on after the close";
}

} // namespace
