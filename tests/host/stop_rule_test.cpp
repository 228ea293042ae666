// A stop asked for at any stop test of the scan ends it right there: the
// log holds exactly what came before, then the stop report.

#include <functional>

#include "tests/host/scan_test_support.h"

namespace {

const std::vector<std::string>& patterns() { return fake::openedPatterns(); }

long timesOpened(const std::string& pattern)
{
    // Counts exact matches, so searches for single names in the same directory do not disturb the
    // count.
    return std::count(patterns().begin(), patterns().end(), pattern);
}

bool lastOpened(const std::string& pattern)
{
    // The empty test must come first: back() on an empty list is undefined, and the first stop
    // tests run before any search is opened.
    return !patterns().empty() && patterns().back() == pattern;
}

// The listings of a directory open "D*.*" twice: subdirectories, then files.
std::function<bool()> inSubdirectoryListing(const std::string& directory)
{
    // The first opening with its search still open means the walk is among the subdirectory
    // entries. The lambda copies the string, as it is called long after the argument is gone.
    return [=] { return lastOpened(directory + "*.*") && timesOpened(directory + "*.*") == 1 && fake::openSearches() == 1; };
}

// The second opening of the same pattern is the listing of files; the open search tells a test
// inside it from the one after it.
std::function<bool()> beforeFile(const std::string& directory)
{
    return [=] { return lastOpened(directory + "*.*") && timesOpened(directory + "*.*") == 2 && fake::openSearches() == 1; };
}

// Holds between the closing of the file listing and the next search, that is, before the first
// name check.
std::function<bool()> afterFileListing(const std::string& directory)
{
    return [=] { return lastOpened(directory + "*.*") && timesOpened(directory + "*.*") == 2 && fake::openSearches() == 0; };
}

// A name check searches for the full path itself. If that search is still open at a stop test, the
// file was found and is not yet deleted.
std::function<bool()> beforeDeletionOf(const std::string& path)
{
    return [=] { return lastOpened(path) && fake::openSearches() == 1; };
}

// The check's search is closed and the next one not yet opened. This holds whether or not the name
// was found.
std::function<bool()> afterNameCheck(const std::string& pattern)
{
    return [=] { return lastOpened(pattern) && fake::openSearches() == 0; };
}

// Counts stop tests since the last reset, for points before the walk where no search pattern can
// mark the place.
std::function<bool()> atPump(int number)
{
    return [=] { return fake::pumpCount() == number; };
}

// Unlike a process check row, log here is the whole text, banner included, since a stop can come
// before the banner.
struct StopCase {
    const char* name;
    std::function<bool()> when;
    std::string log;
    std::string filesCaption;     // empty: never written
    std::string cleanedCaption;   // empty: never written
    bool acadLspStays;
};

class StopRule : public ScanTest {};

TEST_F(StopRule, EndsTheScanAtEachKindOfStopPoint)
{
    // noProcessRunning already ends with the opening lines of the walk.
    const std::string walkStarted = banner + noProcessRunning;
    const std::string removed = "\r\n病毒清除成功： c:\\acad.lsp";
    const StopCase cases[] = {
        {"before the banner", atPump(1), stopReport(0), "", "", true},
        {"after the banner", atPump(2), banner + stopReport(0), "", "", true},
        {"between the process targets", atPump(3), banner + "AutoCAD不在运行状态...\r\n" + stopReport(0), "", "", true},
        {"in a subdirectory listing", inSubdirectoryListing("c:\\"), walkStarted + stopReport(0), "", "", true},
        {"before a file", beforeFile("c:\\"), walkStarted + stopReport(0), "", "", true},
        {"after a file listing", afterFileListing("c:\\"), walkStarted + stopReport(0), "扫描文件数：1个", "", true},
        {"between name checks", afterNameCheck("c:\\_desktop.ini"), walkStarted + stopReport(0), "扫描文件数：1个", "", true},
        {"before a deletion", beforeDeletionOf("c:\\acad.lsp"), walkStarted + "\r\n" + stopReport(0), "扫描文件数：1个", "", true},
        {"after a removal", afterNameCheck("c:\\acad.fas"), walkStarted + removed + stopReport(0), "扫描文件数：1个", "病毒清除成功：1个", false},
        {"at the dot entry of a deeper listing", inSubdirectoryListing("c:\\sub\\"), walkStarted + removed + stopReport(0), "扫描文件数：1个", "病毒清除成功：1个", false},
        {"before a file of a deeper directory", beforeFile("c:\\sub\\"), walkStarted + removed + stopReport(0), "扫描文件数：1个", "病毒清除成功：1个", false},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        fake::reset();
        fake::addDirectory("c:\\sub");
        fake::addFile("c:\\acad.lsp");
        fake::addFile("c:\\sub\\readme.txt");
        // The condition is tried at the pumps during the scan, so it must be set after the reset
        // and before runScan.
        fake::atPump(c.when, fake::clickStop);

        runScan();

        EXPECT_EQ(fake::logText(), c.log);
        EXPECT_EQ(fake::caption(statusLabel), stopCaption(0));
        const auto& files = fake::captionHistory(filesLabel);
        // Only the last caption counts; an empty history stands for a label never written.
        EXPECT_EQ(files.empty() ? "" : files.back(), c.filesCaption);
        const auto& cleaned = fake::captionHistory(cleanedLabel);
        EXPECT_EQ(cleaned.empty() ? "" : cleaned.back(), c.cleanedCaption);
        EXPECT_EQ(fake::exists("c:\\acad.lsp"), c.acadLspStays);
        EXPECT_TRUE(fake::messageBoxes().empty());
        expectIdleAndClosed();
    }
}

TEST_F(StopRule, NothingRunsAfterTheStopTestThatSawTheFlag)
{
    fake::addFile("c:\\acad.lsp");
    // The file is there to be deleted, so the empty list of deletions is due to the stop and not
    // to a lack of infections.
    fake::atPump(beforeFile("c:\\"), fake::clickStop);
    runScan();
    const int pumpsAtStop = fake::pumpCount();
    EXPECT_EQ(fake::openedPatterns().back(), "c:\\*.*");
    EXPECT_TRUE(fake::deletionAttempts().empty());
    // The scan made no further stop test and no further search.
    EXPECT_EQ(fake::pumpCount(), pumpsAtStop);
    // The two are the subdirectory and file listings of c:\; no name check was opened.
    EXPECT_EQ(fake::openedPatterns().size(), 2u);
}

TEST_F(StopRule, EveryWayOutLeavesTheProgramIdleWithNoSearchOpen)
{
    // Completed.
    fake::addFile("c:\\acad.lsp");
    runScan();
    expectIdleAndClosed();

    // Ended early by the process check.
    fake::reset();
    fake::addProcess({.processId = 10, .imageName = "acad.exe", .terminable = false});
    runScan();
    expectIdleAndClosed();

    // Stopped in the middle of a listing with entries still to come.
    fake::reset();
    // Several files, so that the stop leaves the search unfinished and the scan has to close it on
    // its way out.
    for (int i = 0; i < 5; ++i) fake::addFile("c:\\file" + std::to_string(i) + ".txt");
    fake::atPump(beforeFile("c:\\"), fake::clickStop);
    runScan();
    expectIdleAndClosed();
}

} // namespace
