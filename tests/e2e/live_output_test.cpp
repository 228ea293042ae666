// What another program reads from the window while a scan cleans many
// folders: the labels give their newest captions and the log every line
// written so far, whatever the screen has caught up with.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/fixture_drives.h"
#include "tests/e2e/log_lines.h"
#include "tests/e2e/program_session.h"

namespace {

constexpr int infectedFolders = 300;
constexpr char cleanedPrefix[] = "病毒清除成功：";
constexpr char summaryStart[] = "全部文件扫描完毕";

long countOf(const std::string& text, const std::string& part)
{
    long count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

TEST(LiveOutput, EveryReadDuringAScanSeesTheNewestCaptionsAndTheWholeLog)
{
    for (const char* root : {"d:\\", "e:\\"}) ASSERT_TRUE(emptyFixtureDrive(root));
    for (int folder = 0; folder < infectedFolders; ++folder)
        ASSERT_TRUE(writeFile("d:\\drawings\\job" + std::to_string(folder) + "\\acaddoc.lsp", "infection"));

    ProgramSession program;
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.press(ProgramControl::scanButton));

    // The label is read first: the log line of each removal is written
    // before its count, so a log that held anything back would show fewer
    // lines than the label counts.
    int samples = 0;
    long lastCount = -1;
    for (;;) {
        const long counted = numberIn(program.text(ProgramControl::cleanedLabel), std::string(cleanedPrefix) + "{N}个");
        const std::string log = program.text(ProgramControl::logBox);
        const long lines = countOf(log, "\r\n" + std::string(cleanedPrefix) + " ");
        ASSERT_GE(lines, counted) << "after " << samples << " reads";
        ASSERT_GE(counted, lastCount) << "a label went back to an older caption";
        lastCount = counted;
        ++samples;
        if (program.text(ProgramControl::statusLabel).rfind(summaryStart, 0) == 0) break;
        ASSERT_TRUE(program.process().running());
    }

    // Once the scan is over, every label holds its last caption.
    EXPECT_EQ(program.text(ProgramControl::cleanedLabel), cleanedCaption(infectedFolders));
    EXPECT_EQ(program.text(ProgramControl::filesLabel), filesCaption(countFiles(scannedRoots) + infectedFolders));
    EXPECT_EQ(countOf(program.text(ProgramControl::logBox), cleanedLine("")), infectedFolders);
    EXPECT_GT(samples, 1);
}

} // namespace
