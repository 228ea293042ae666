// A whole scan over two fixture drives with the two processes running,
// then a second scan in the same window.

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/display_picture.h"
#include "tests/e2e/fixture_drives.h"
#include "tests/e2e/log_lines.h"
#include "tests/e2e/program_session.h"
#include "tests/e2e/screenshot.h"
#include "tests/support/user_input.h"

namespace {

enum class Kind { kept, infected, readOnlyInfected };

struct FixtureFile {
    const char* path;
    Kind kind;
};

// At most one folder with infection files per drive and depth: the walk goes
// depth by depth across c:, d: and e:, so the order of the result lines does
// not hang on the order in which a folder lists its entries. Within a folder
// the order is that of the fixed name checks. Every one of the 25 names is
// met somewhere, in several letter cases.
const std::vector<FixtureFile> fixtureFiles = {
    {"d:\\ACAD.LSP", Kind::infected},
    {"d:\\acad.lsp.txt", Kind::kept},
    {"d:\\readme.txt", Kind::kept},
    {"d:\\Drawings\\Lcm.fas", Kind::infected},
    {"d:\\Drawings\\acad.vlx", Kind::infected},
    {"d:\\Drawings\\ACADDOC.FAS", Kind::infected},
    {"d:\\Drawings\\plan.dwg", Kind::kept},
    {"d:\\Drawings\\xacad.vlx", Kind::kept},
    // A folder that bears an infection name is walked, not deleted.
    {"d:\\Drawings\\acad.lsp\\inner.txt", Kind::kept},
    {"d:\\Drawings\\acad.lsp\\acad.mnl", Kind::infected},
    {"d:\\Drawings\\Old\\2019\\Acad2007.fas", Kind::infected},
    {"d:\\Drawings\\Old\\2019\\acad.chw", Kind::infected},
    {"d:\\Drawings\\Old\\2019\\site.dwg", Kind::kept},
    {"e:\\_desktop.ini", Kind::infected},
    {"e:\\dwgrun.exe", Kind::infected},
    {"e:\\styzwt.exe", Kind::infected},
    {"e:\\notes.txt", Kind::kept},
    {"e:\\Lib\\acad.lsp", Kind::readOnlyInfected},
    {"e:\\Lib\\acad.ini", Kind::infected},
    {"e:\\Lib\\WinFas.ini", Kind::infected},
    {"e:\\Lib\\acadapp.lsp", Kind::infected},
    {"e:\\Lib\\arxfucker.dll", Kind::infected},
    {"e:\\Lib\\lib.dll", Kind::kept},
    {"e:\\Lib\\Deep\\acaddoc.lsp", Kind::infected},
    {"e:\\Lib\\Deep\\acad.fas", Kind::infected},
    {"e:\\Lib\\Deep\\acad.sys", Kind::infected},
    {"e:\\Lib\\Deep\\dwgrun.bat", Kind::infected},
    {"e:\\Lib\\Deep\\winsys.ini", Kind::infected},
    {"e:\\Lib\\Deep\\FSUTK.DLL", Kind::infected},
    {"e:\\Lib\\Deep\\liprip.dll", Kind::infected},
    {"e:\\Lib\\Deep\\acad.lsp.bak", Kind::kept},
    {"e:\\Lib\\Deep\\Deeper\\acadapq.lsp", Kind::infected},
    {"e:\\Lib\\Deep\\Deeper\\acadappp.lsp", Kind::infected},
    {"e:\\Docs\\letter.doc", Kind::kept},
    {"e:\\Docs\\More\\table.xls", Kind::kept},
};
const std::vector<std::string> emptyFolders = {"d:\\Empty"};

// Depth 0: d:\, e:\; depth 1: d:\Drawings\, e:\Lib\; depth 2:
// d:\Drawings\acad.lsp\, e:\Lib\Deep\; depth 3: d:\Drawings\Old\2019\,
// e:\Lib\Deep\Deeper\. The read-only acad.lsp fails at both of its checks.
const std::vector<std::string> firstScanResults = {
    cleanedLine("d:\\ACAD.LSP"),
    cleanedLine("e:\\_desktop.ini"),
    cleanedLine("e:\\dwgrun.exe"),
    cleanedLine("e:\\styzwt.exe"),
    cleanedLine("d:\\Drawings\\Lcm.fas"),
    cleanedLine("d:\\Drawings\\acad.vlx"),
    cleanedLine("d:\\Drawings\\ACADDOC.FAS"),
    failedLine("e:\\Lib\\acad.lsp"),
    cleanedLine("e:\\Lib\\acad.ini"),
    cleanedLine("e:\\Lib\\WinFas.ini"),
    failedLine("e:\\Lib\\acad.lsp"),
    cleanedLine("e:\\Lib\\acadapp.lsp"),
    cleanedLine("e:\\Lib\\arxfucker.dll"),
    cleanedLine("d:\\Drawings\\acad.lsp\\acad.mnl"),
    cleanedLine("e:\\Lib\\Deep\\acaddoc.lsp"),
    cleanedLine("e:\\Lib\\Deep\\acad.fas"),
    cleanedLine("e:\\Lib\\Deep\\acad.sys"),
    cleanedLine("e:\\Lib\\Deep\\dwgrun.bat"),
    cleanedLine("e:\\Lib\\Deep\\winsys.ini"),
    cleanedLine("e:\\Lib\\Deep\\FSUTK.DLL"),
    cleanedLine("e:\\Lib\\Deep\\liprip.dll"),
    cleanedLine("d:\\Drawings\\Old\\2019\\Acad2007.fas"),
    cleanedLine("d:\\Drawings\\Old\\2019\\acad.chw"),
    cleanedLine("e:\\Lib\\Deep\\Deeper\\acadapq.lsp"),
    cleanedLine("e:\\Lib\\Deep\\Deeper\\acadappp.lsp"),
};
constexpr int firstScanCleaned = 23;
constexpr int failedPerScan = 2;

const std::vector<std::string> infectionNames = {
    "_desktop.ini", "acaddoc.lsp", "acad.lsp",     "acad.fas",    "acad.sys",      "acad.ini",   "lcm.fas",
    "dwgrun.exe",   "dwgrun.bat",  "winsys.ini",   "acad.vlx",    "acad2007.fas",  "acad.mnl",   "acaddoc.fas",
    "winfas.ini",   "acadapq.lsp", "acadappp.lsp", "acadapp.lsp", "acad.chw",      "arxfucker.dll",
    "fsutk.dll",    "liprip.dll",  "styzwt.exe"};

// Every file gets content of its own, bytes of every value included, so a
// file changed in any way is seen.
std::string contentOf(const std::string& path)
{
    std::string content = "fixture file " + path + "\n";
    for (int value = 0; value < 256; ++value) content.push_back(static_cast<char>(value));
    return content;
}

class FullScan : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* root : {"d:\\", "e:\\"}) ASSERT_TRUE(emptyFixtureDrive(root));
        for (const FixtureFile& file : fixtureFiles)
            ASSERT_TRUE(writeFile(file.path, contentOf(file.path), file.kind == Kind::readOnlyInfected));
        for (const std::string& folder : emptyFolders) ASSERT_TRUE(makeDirectories(folder));
        // The prefix's own c: drive is scanned as well; the expected log
        // holds no line for it.
        const std::vector<std::string> onDriveC = findFilesNamed({"c:\\"}, infectionNames);
        ASSERT_TRUE(onDriveC.empty()) << "c: holds an infection name: " << onDriveC.front();
    }

    // Waits for the warning box of a scan with failures, checks it and
    // closes it with a click on its one button. With a screenshot name, the
    // screen is kept as GDI shows it and as the X display shows it.
    void closeWarningBox(const std::vector<std::string>& logBeforeWarning, const char* screenshot)
    {
        HWND box = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (box = program.messageBoxWindow()) != nullptr; }, 180000))
            << "no warning box; log:\n" << readable(program.text(ProgramControl::logBox));
        char caption[64] = {};
        GetWindowTextA(box, caption, sizeof caption);
        EXPECT_EQ(std::string(caption), "信息：") << readable(caption);
        bool warningShown = false;
        for (HWND label : childWindowsOfClass(box, "Static"))
            warningShown = warningShown || windowText(label) == failureWarning;
        EXPECT_TRUE(warningShown);
        std::vector<HWND> buttons;
        for (HWND button : childWindowsOfClass(box, "Button"))
            if (IsWindowVisible(button)) buttons.push_back(button);
        ASSERT_EQ(buttons.size(), 1u);
        EXPECT_EQ(GetDlgCtrlID(buttons.front()), IDOK);

        // While the box is open the window takes no input, and the warning
        // is not yet in the log. A Stop press that the box's own loop hands
        // on comes after the walk has completed and changes nothing.
        EXPECT_FALSE(IsWindowEnabled(program.mainWindow()));
        const std::string status = program.text(ProgramControl::statusLabel);
        ASSERT_TRUE(program.deliverClick(ProgramControl::stopButton));
        EXPECT_TRUE(logMatches(program.text(ProgramControl::logBox), logBeforeWarning));
        EXPECT_EQ(program.text(ProgramControl::statusLabel), status) << readable(program.text(ProgramControl::statusLabel));
        if (screenshot) {
            const std::string shot = std::string("q:\\artifacts\\") + screenshot;
            EXPECT_TRUE(saveScreenshot(shot + ".bmp")) << shot;
            EXPECT_TRUE(saveDisplayScreenshot(shot + "-x11")) << shot;
        }

        clickAt(centreOf(buttons.front()));
        ASSERT_TRUE(waitUntil([&] { return !IsWindow(box); }, 15000)) << "a click on OK did not close the box";
    }

    // The box reaches the X display painted: its inside, and its button,
    // show more than one flat colour. Pictures are taken until it does (the
    // display may lag behind the painting by a moment); the last one stays.
    static void expectPaintedOnTheDisplay(HWND box, HWND button, const std::string& shot)
    {
        RECT inside{};
        GetClientRect(box, &inside);
        MapWindowPoints(box, HWND_DESKTOP, reinterpret_cast<POINT*>(&inside), 2);
        RECT buttonArea{};
        GetWindowRect(button, &buttonArea);
        int insideColours = 0;
        int buttonColours = 0;
        bool pictured = false;
        waitUntil(
            [&] {
                const std::optional<DisplayPicture> screen = takeDisplayPicture(shot);
                if (!screen) return false;
                pictured = true;
                insideColours = distinctColours(*screen, inside);
                buttonColours = distinctColours(*screen, buttonArea);
                return insideColours > 2 && buttonColours > 2;
            },
            10000);
        ASSERT_TRUE(pictured) << "no picture of the X display";
        EXPECT_GT(insideColours, 2) << "the box is one flat area on the display";
        EXPECT_GT(buttonColours, 2) << "the box's button is one flat area on the display";
    }

    // The log of a completed scan with failures, without the line of the
    // warning that follows the closed box.
    static std::vector<std::string> withoutWarning(std::vector<std::string> lines)
    {
        lines.pop_back();
        return lines;
    }

    ProgramSession program;
};

TEST_F(FullScan, RemovesEveryInfectionOnEveryDriveThenASecondScanStartsAfresh)
{
    const int filesBefore = countFiles(scannedRoots);
    ChildProcess autoCad, virus;
    ASSERT_TRUE(startFromDriveQ("acad.exe", autoCad));
    ASSERT_TRUE(startFromDriveQ("dwgrun.exe", virus));
    ASSERT_TRUE(program.start());

    // First scan: both processes ended, every infection file but the
    // read-only one removed, the warning box shown and then logged.
    ASSERT_TRUE(program.press(ProgramControl::scanButton));
    const std::vector<std::string> firstLog = completedScanLog(
        ProcessesAtStart::bothRunning, firstScanResults, firstScanCleaned, failedPerScan);
    ASSERT_NO_FATAL_FAILURE(closeWarningBox(withoutWarning(firstLog), "warning-box"));
    ASSERT_TRUE(waitUntil([&] { return lineMatches(splitLines(program.text(ProgramControl::logBox)).back(),
                                                   failureWarning); },
                          15000));
    const std::string log = program.text(ProgramControl::logBox);
    EXPECT_TRUE(logMatches(log, firstLog));
    EXPECT_TRUE(saveScreenshot("q:\\artifacts\\after-scan.bmp"));
    EXPECT_TRUE(saveDisplayScreenshot("q:\\artifacts\\after-scan-x11"));

    const std::vector<std::string> lines = splitLines(log);
    const std::string summary = lines[lines.size() - 3];
    EXPECT_EQ(program.text(ProgramControl::statusLabel), summary) << readable(program.text(ProgramControl::statusLabel));
    EXPECT_EQ(program.text(ProgramControl::filesLabel), filesCaption(filesBefore))
        << readable(program.text(ProgramControl::filesLabel));
    EXPECT_EQ(program.text(ProgramControl::cleanedLabel), cleanedCaption(firstScanCleaned));
    EXPECT_EQ(program.text(ProgramControl::failedLabel), failedCaption(failedPerScan));

    EXPECT_TRUE(autoCad.waitForExit(5000)) << "acad.exe still runs";
    EXPECT_TRUE(virus.waitForExit(5000)) << "dwgrun.exe still runs";

    for (const FixtureFile& file : fixtureFiles) {
        SCOPED_TRACE(file.path);
        if (file.kind == Kind::infected) {
            EXPECT_FALSE(fileExists(file.path));
            continue;
        }
        const auto content = readFile(file.path);
        ASSERT_TRUE(content.has_value());
        EXPECT_TRUE(*content == contentOf(file.path)) << "the file changed";
    }
    EXPECT_TRUE(directoryExists("d:\\Drawings\\acad.lsp"));
    for (const std::string& folder : emptyFolders) EXPECT_TRUE(directoryExists(folder)) << folder;

    // Second scan: the log starts over and the counters from 0, only the
    // read-only file is found (twice), and the cleaned count keeps the
    // first scan's caption since nothing rewrites it.
    const int filesLeft = countFiles(scannedRoots);
    ASSERT_TRUE(program.press(ProgramControl::scanButton));
    const std::vector<std::string> secondLog =
        completedScanLog(ProcessesAtStart::noneRunning,
                         {failedLine("e:\\Lib\\acad.lsp"), failedLine("e:\\Lib\\acad.lsp")}, 0, failedPerScan);
    ASSERT_NO_FATAL_FAILURE(closeWarningBox(withoutWarning(secondLog), nullptr));
    ASSERT_TRUE(waitUntil([&] { return lineMatches(splitLines(program.text(ProgramControl::logBox)).back(),
                                                   failureWarning); },
                          15000));
    EXPECT_TRUE(logMatches(program.text(ProgramControl::logBox), secondLog));
    EXPECT_TRUE(lineMatches(program.text(ProgramControl::statusLabel), summaryPattern(0, failedPerScan)))
        << readable(program.text(ProgramControl::statusLabel));
    EXPECT_EQ(program.text(ProgramControl::filesLabel), filesCaption(filesLeft))
        << readable(program.text(ProgramControl::filesLabel));
    EXPECT_EQ(program.text(ProgramControl::cleanedLabel), cleanedCaption(firstScanCleaned));
    EXPECT_EQ(program.text(ProgramControl::failedLabel), failedCaption(failedPerScan));

    // Between scans the stop button does nothing.
    const std::string logAfter = program.text(ProgramControl::logBox);
    const std::string statusAfter = program.text(ProgramControl::statusLabel);
    ASSERT_TRUE(program.press(ProgramControl::stopButton));
    EXPECT_EQ(program.text(ProgramControl::logBox), logAfter);
    EXPECT_EQ(program.text(ProgramControl::statusLabel), statusAfter);

    ASSERT_TRUE(program.clickCloseBox());
    ASSERT_TRUE(program.process().waitForExit(15000));
    EXPECT_EQ(program.process().exitCode(), 0u);
}

// The box lies wholly inside the program's window: a picture of the display
// put together window by window (xwd's, with Wine's colormaps) reads it
// through the window beneath, which the X server answers with black where
// another window covers it, and shows a black box that the screen shows
// painted.
TEST_F(FullScan, WarningBoxReachesTheDisplayPainted)
{
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.press(ProgramControl::scanButton));
    HWND box = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (box = program.messageBoxWindow()) != nullptr; }, 180000));
    const std::vector<HWND> buttons = childWindowsOfClass(box, "Button");
    ASSERT_FALSE(buttons.empty());
    expectPaintedOnTheDisplay(box, buttons.front(), "q:\\artifacts\\warning-box-painted-x11");
    clickAt(centreOf(buttons.front()));
    ASSERT_TRUE(waitUntil([&] { return !IsWindow(box); }, 15000));
    ASSERT_TRUE(program.clickCloseBox());
    ASSERT_TRUE(program.process().waitForExit(15000));
}

} // namespace
