// The Linux platform under the engine: a real folder as drive d:, walked
// and cleaned by the engine's own walk and name checks.

#include "platform/linux/folder_drive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "platform/linux/terminal.h"
#include "scan/directory_walk.h"
#include "scan/infection_removal.h"
#include "scan/scan_procedure.h"
#include "tests/linux/temp_folder.h"

namespace {

class FolderDriveTest : public ::testing::Test {
protected:
    TempFolder temp;
    std::vector<FileOutcome> outcomes;
    std::vector<FolderTrouble> troubles;

    void SetUp() override
    {
        temp.addFolder("disk");
        temp.addFile("outside/acad.lsp", "outside");
        setUpTerminal({.showLog = false, .listing = false, .onStopAsked = {}});
        scanState = {};
    }

    void mount(bool listOnly = false)
    {
        FolderDrive drive;
        drive.top = UniqueFd(open((temp / "disk").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        drive.listOnly = listOnly;
        drive.fileMet = [this](const FileOutcome& outcome) { outcomes.push_back(outcome); };
        drive.folderTroubled = [this](const FolderTrouble& trouble) { troubles.push_back(trouble); };
        mountFolderDrive(std::move(drive));
    }

    bool walk()
    {
        DirectoryQueue queue;
        FindState search;
        return walkDirectories(queue, search);
    }

    void expectOutsideUntouched()
    {
        EXPECT_TRUE(temp.exists("outside/acad.lsp"));
    }
};

TEST_F(FolderDriveTest, AWalkDeletesEveryNameInAnyCaseAndNothingElse)
{
    temp.addFile("disk/acad.fas");
    temp.addFile("disk/ACAD.FAS");
    temp.addFile("disk/Program Files/Auto/Support/acad.lsp");
    temp.addFile("disk/Program Files/Auto/Support/acad.pgp");
    temp.addFile("disk/Users/li/Documents/图纸/项目A/acaddoc.lsp");
    temp.addFile("disk/Users/li/Documents/图纸/项目A/平面图 1.dwg");
    temp.addFile("disk/照片 🙂/Acad.Mnl");
    temp.addFile("disk/\xb9\xfa\xbc\xd2/lcm.fas");           // a GBK name, no UTF-8
    temp.addFile("disk/back\\slash/acad.vlx");
    temp.addFile("disk/back/slash/keep.txt");
    temp.addFile("disk/name\nwith a line break/winfas.ini");
    temp.addFolder("disk/acad.lsp/inside");                  // a folder bearing the name stays
    temp.addFile("disk/acad.lsp/inside/acad.sys");
    temp.addFile("disk/readonly/acad.ini");
    chmod((temp / "disk/readonly/acad.ini").c_str(), 0444);
    mount();

    ASSERT_TRUE(walk());

    for (const char* gone : {"disk/acad.fas", "disk/ACAD.FAS", "disk/Program Files/Auto/Support/acad.lsp",
                             "disk/Users/li/Documents/图纸/项目A/acaddoc.lsp", "disk/照片 🙂/Acad.Mnl",
                             "disk/\xb9\xfa\xbc\xd2/lcm.fas", "disk/back\\slash/acad.vlx",
                             "disk/name\nwith a line break/winfas.ini", "disk/acad.lsp/inside/acad.sys",
                             "disk/readonly/acad.ini"}) {
        SCOPED_TRACE(gone);
        EXPECT_FALSE(temp.exists(gone));
    }
    for (const char* kept : {"disk/Program Files/Auto/Support/acad.pgp",
                             "disk/Users/li/Documents/图纸/项目A/平面图 1.dwg", "disk/back/slash/keep.txt",
                             "disk/acad.lsp/inside"}) {
        SCOPED_TRACE(kept);
        EXPECT_TRUE(temp.exists(kept));
    }
    EXPECT_EQ(scanState.cleanedCount, 10);
    EXPECT_EQ(scanState.failedCount, 0);
    EXPECT_EQ(scanState.filesScanned, 13);
    EXPECT_EQ(outcomes.size(), 10u);
    EXPECT_TRUE(troubles.empty());
}

TEST_F(FolderDriveTest, ALinkIsNeverFollowedAndOneBearingANameGoesAsALink)
{
    symlink((temp / "outside").c_str(), (temp / "disk/to-outside").c_str());
    symlink("../outside/acad.lsp", (temp / "disk/acaddoc.lsp").c_str());
    symlink((temp / "outside/acad.lsp").c_str(), (temp / "disk/ACAD.LSP").c_str());
    temp.addFile("disk/inner/acad.fas");
    symlink("inner", (temp / "disk/to-inner").c_str());
    mount();

    ASSERT_TRUE(walk());

    EXPECT_FALSE(temp.exists("disk/acaddoc.lsp"));
    EXPECT_FALSE(temp.exists("disk/ACAD.LSP"));
    EXPECT_TRUE(temp.exists("disk/to-outside"));
    EXPECT_FALSE(temp.exists("disk/inner/acad.fas"));
    expectOutsideUntouched();
    // The links count as files; nothing is reached through the folder links.
    EXPECT_EQ(scanState.filesScanned, 5);
    EXPECT_EQ(scanState.cleanedCount, 3);
}

TEST_F(FolderDriveTest, AFolderSwappedForALinkAfterItWasListedIsNotEntered)
{
    temp.addFile("disk/sub/acad.lsp");
    mount();
    FindState search;
    ASSERT_EQ(findFile("d:\\*.*", directoriesOnly, search), "sub");
    closeSearch(search);

    rename((temp / "disk/sub").c_str(), (temp / "disk-sub-moved").c_str());
    symlink((temp / "outside").c_str(), (temp / "disk/sub").c_str());

    EXPECT_EQ(findFile("d:\\sub\\*.*", nonDirectories, search), "");
    EXPECT_EQ(findFile("d:\\sub\\acad.lsp", nonDirectories, search), "");
    EXPECT_FALSE(deleteFile("d:\\sub\\acad.lsp"));
    expectOutsideUntouched();
    // Not searched, and said once.
    ASSERT_EQ(troubles.size(), 1u);
    EXPECT_EQ(troubles[0].below, "sub");
    EXPECT_EQ(troubles[0].why, NotSearched::notAFolder);
}

TEST_F(FolderDriveTest, OneReadingOfAFolderAnswersAllItsQuestions)
{
    temp.addFile("disk/acad.fas");
    mount();
    FindState search;
    ASSERT_EQ(findFile("d:\\*.*", nonDirectories, search), "acad.fas");
    closeSearch(search);
    temp.addFile("disk/acad.lsp");

    EXPECT_EQ(findFile("d:\\acad.lsp", nonDirectories, search), "");
    EXPECT_EQ(findFile("d:\\ACAD.FAS", nonDirectories, search), "acad.fas");
    closeSearch(search);
    // Another folder, then this one again: read afresh.
    EXPECT_EQ(findFile("e:\\*.*", directoriesOnly, search), "");
    EXPECT_EQ(findFile("d:\\nowhere\\*.*", directoriesOnly, search), "");
    EXPECT_EQ(findFile("d:\\acad.lsp", nonDirectories, search), "acad.lsp");
}

TEST_F(FolderDriveTest, ListingOnlyReportsEachFileOnceAndChangesNothing)
{
    temp.addFile("disk/acad.lsp");
    temp.addFile("disk/sub/lcm.fas");
    mount(true);

    ASSERT_TRUE(walk());

    EXPECT_TRUE(temp.exists("disk/acad.lsp"));
    EXPECT_TRUE(temp.exists("disk/sub/lcm.fas"));
    // Both names stand twice in the checks: each file is reported once.
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].below + "|" + outcomes[0].name, "|acad.lsp");
    EXPECT_EQ(outcomes[1].below + "|" + outcomes[1].name, "sub|lcm.fas");
    EXPECT_EQ(outcomes[0].error + outcomes[1].error, 0);
}

} // namespace
