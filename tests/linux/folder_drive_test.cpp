// The Linux platform under the engine: a real folder as drive d:, walked
// and cleaned by the engine's own walk and name checks.

#include "platform/folder_drives/folder_drive.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "platform/folder_drives/folder_read_ahead.h"
#include "ui/terminal/terminal.h"
#include "scan/directory_walk.h"
#include "scan/infection_removal.h"
#include "scan/scan_procedure.h"
#include "tests/linux/in_child.h"
#include "tests/linux/temp_folder.h"

namespace {

// The fixture gives a test a fresh temporary folder with "disk", the tree to mount, and "outside",
// a sibling that must survive. Outcomes and troubles come in through callbacks set by mount(), so
// a test can compare what the engine reported with what is really left on the disk. The drives and
// counters are global to the engine and outlive a test, hence the resets in SetUp.
class FolderDriveTest : public ::testing::Test {
protected:
    TempFolder temp;
    // Filled in the order the engine reports, across all mounted drives, so tests can check order
    // as well as content.
    std::vector<FileOutcome> outcomes;
    std::vector<FolderTrouble> troubles;

    void SetUp() override
    {
        temp.addFolder("disk");
        temp.addFile("outside/acad.lsp", "outside");
        setUpTerminal({.showLog = false, .listing = false, .onStopAsked = {}, .jsonOnStandardOutput = false, .copyLine = {}});
        // Drives left by the test before hold callbacks into a fixture that no longer exists. They
        // must go before anything here walks or searches.
        unmountFolderDrives();
        // The counters add up over walks. Tests that compare exact totals need them to start at
        // zero.
        scanState = {};
    }

    // The arguments stand in the order list-only, one file system, letter, folder below the
    // temporary one. The folder must exist already. Calling it again with another letter adds a
    // second drive that reports into the same vectors.
    void mount(bool listOnly = false, bool oneFileSystem = false, char letter = 'd', const char* folder = "disk")
    {
        FolderDrive drive;
        drive.rules.oneFileSystem = oneFileSystem;
        // O_DIRECTORY makes the open fail on anything but a folder. The descriptor belongs to the
        // drive from here on and moves with it into the engine.
        drive.top = UniqueFd(open((temp / folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        drive.listOnly = listOnly;
        drive.fileMet = [this](const FileOutcome& outcome) { outcomes.push_back(outcome); };
        drive.folderTroubled = [this](const FolderTrouble& trouble) { troubles.push_back(trouble); };
        mountFolderDrive(letter, std::move(drive));
    }

    // A new queue and search state for each call, so nothing carries over from an earlier walk.
    // The result is the walk's own answer. What was found or refused is read from the vectors and
    // scanState.
    bool walk()
    {
        DirectoryQueue queue;
        FindState search;
        return walkDirectories(queue, search);
    }

    // The outside file bears a name the checks delete, so a walk that left the mounted folder
    // would remove it and fail here.
    void expectOutsideUntouched()
    {
        EXPECT_TRUE(temp.exists("outside/acad.lsp"));
    }
};

TEST_F(FolderDriveTest, AWalkDeletesEveryNameInAnyCaseAndNothingElse)
{
    temp.addFile("disk/acad.fas");
    // Linux tells the two spellings apart, so these are two files in one folder and both have to
    // go. A check that stopped at its first match would leave one.
    temp.addFile("disk/ACAD.FAS");
    temp.addFile("disk/Program Files/Auto/Support/acad.lsp");
    temp.addFile("disk/Program Files/Auto/Support/acad.pgp");
    temp.addFile("disk/Users/li/Documents/图纸/项目A/acaddoc.lsp");
    temp.addFile("disk/Users/li/Documents/图纸/项目A/平面图 1.dwg");
    temp.addFile("disk/照片 🙂/Acad.Mnl");
    temp.addFile("disk/\xb9\xfa\xbc\xd2/lcm.fas");           // a GBK name, no UTF-8
    // The engine's paths use the backslash as separator, while here it is part of a folder's name.
    // The folder back with slash inside it, added next, is what a mix-up of the two would reach.
    temp.addFile("disk/back\\slash/acad.vlx");
    temp.addFile("disk/back/slash/keep.txt");
    temp.addFile("disk/name\nwith a line break/winfas.ini");
    temp.addFolder("disk/acad.lsp/inside");                  // a folder bearing the name stays
    temp.addFile("disk/acad.lsp/inside/acad.sys");
    temp.addFile("disk/readonly/acad.ini");
    // A file's own mode does not keep it from being deleted on Linux. Write permission on its
    // folder decides, so this one must go too.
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
    // Ten files bear a listed name. The other three files, acad.pgp, the drawing and keep.txt,
    // bring filesScanned to 13. The folder named acad.lsp counts in neither number.
    EXPECT_EQ(scanState.cleanedCount, 10);
    EXPECT_EQ(scanState.failedCount, 0);
    EXPECT_EQ(scanState.filesScanned, 13);
    EXPECT_EQ(outcomes.size(), 10u);
    EXPECT_TRUE(troubles.empty());
}

// The engine walks every drive level by level at once (c:\, d:\, then
// c:'s folders, d:'s, ...): folders of the same names on two drives are
// each opened in their own drive's folder, never in the other's.
TEST_F(FolderDriveTest, TwoDrivesWithTheSameFoldersAreEachWalkedInTheirOwnFolder)
{
    for (const char* disk : {"disk", "second"}) {
        const std::string top(disk);
        temp.addFile(top + "/acad.fas");
        temp.addFile(top + "/a/b/c/acad.lsp");
        temp.addFile(top + "/a/b/c/keep.dwg");
        temp.addFile(top + "/a/x/acaddoc.lsp");
    }
    // A path that exists on one drive alone: looked up in the other drive's folder it would not be
    // found, and the file would stay.
    temp.addFile("second/a/b/only-here/acad.mnl");
    mount(false, false, 'c', "disk");
    mount(false, false, 'd', "second");

    ASSERT_TRUE(walk());

    for (const char* gone : {"disk/acad.fas", "disk/a/b/c/acad.lsp", "disk/a/x/acaddoc.lsp", "second/acad.fas",
                             "second/a/b/c/acad.lsp", "second/a/x/acaddoc.lsp", "second/a/b/only-here/acad.mnl"}) {
        SCOPED_TRACE(gone);
        EXPECT_FALSE(temp.exists(gone));
    }
    EXPECT_TRUE(temp.exists("disk/a/b/c/keep.dwg"));
    EXPECT_TRUE(temp.exists("second/a/b/c/keep.dwg"));
    ASSERT_EQ(outcomes.size(), 7u);
    // Three deletions belong to c:. The four left of the seven are d:'s, one more because of
    // only-here.
    EXPECT_EQ(std::count_if(outcomes.begin(), outcomes.end(), [](const FileOutcome& met) { return met.drive == 'c'; }), 3);
    for (const FileOutcome& met : outcomes) EXPECT_EQ(met.error, 0) << met.drive << ": " << met.below << "/" << met.name;
    EXPECT_TRUE(troubles.empty());
    expectOutsideUntouched();
}

TEST_F(FolderDriveTest, ALinkIsNeverFollowedAndOneBearingANameGoesAsALink)
{
    symlink((temp / "outside").c_str(), (temp / "disk/to-outside").c_str());
    // One relative and one absolute link to the same outside file. Both bear listed names, so the
    // links themselves must be deleted while their target stays.
    symlink("../outside/acad.lsp", (temp / "disk/acaddoc.lsp").c_str());
    symlink((temp / "outside/acad.lsp").c_str(), (temp / "disk/ACAD.LSP").c_str());
    temp.addFile("disk/inner/acad.fas");
    symlink("inner", (temp / "disk/to-inner").c_str());
    mount();

    ASSERT_TRUE(walk());

    EXPECT_FALSE(temp.exists("disk/acaddoc.lsp"));
    EXPECT_FALSE(temp.exists("disk/ACAD.LSP"));
    EXPECT_TRUE(temp.exists("disk/to-outside"));
    // This file goes because inner is walked as a real folder, not because of the link to-inner.
    EXPECT_FALSE(temp.exists("disk/inner/acad.fas"));
    expectOutsideUntouched();
    // The links count as files; nothing is reached through the folder links.
    EXPECT_EQ(scanState.filesScanned, 5);
    // Cleaned are the two links with listed names and inner/acad.fas. The two folder links make up
    // the five files scanned.
    EXPECT_EQ(scanState.cleanedCount, 3);
}

TEST_F(FolderDriveTest, AFolderSwappedForALinkAfterItWasListedIsNotEntered)
{
    temp.addFile("disk/sub/acad.lsp");
    mount();
    FindState search;
    // The engine now knows sub as a folder, as it would in the middle of a walk. What follows
    // changes the disk behind its back.
    ASSERT_EQ(findFile("d:\\*.*", directoriesOnly, search), "sub");
    closeSearch(search);

    rename((temp / "disk/sub").c_str(), (temp / "disk-sub-moved").c_str());
    // The link takes the very name that was listed and leads to a folder that holds an acad.lsp.
    // Following it would find the file and delete it outside the drive.
    symlink((temp / "outside").c_str(), (temp / "disk/sub").c_str());

    EXPECT_EQ(findFile("d:\\sub\\*.*", nonDirectories, search), "");
    EXPECT_EQ(findFile("d:\\sub\\acad.lsp", nonDirectories, search), "");
    // Deletion is tried although the search found nothing, since it must refuse the link by itself
    // and not rely on an earlier search.
    EXPECT_FALSE(deleteFile("d:\\sub\\acad.lsp"));
    expectOutsideUntouched();
    // Not searched, and said once.
    ASSERT_EQ(troubles.size(), 1u);
    // Two searches and a deletion met the link, yet it is reported a single time.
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
    // Added after the folder was read. The next question must still be answered from that first
    // reading, so the file is not seen yet.
    temp.addFile("disk/acad.lsp");

    EXPECT_EQ(findFile("d:\\acad.lsp", nonDirectories, search), "");
    // The name asked for matches in any case, and the answer is the name as it stands on the disk.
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
    // List-only: files with listed names are reported as in a real run, but must still be there
    // afterwards.
    mount(true);

    ASSERT_TRUE(walk());

    EXPECT_TRUE(temp.exists("disk/acad.lsp"));
    EXPECT_TRUE(temp.exists("disk/sub/lcm.fas"));
    // Both names stand twice in the checks: each file is reported once.
    ASSERT_EQ(outcomes.size(), 2u);
    // The top folder has an empty path below the drive, so the joined text starts with the bar.
    // Joining the two parts checks folder and name together.
    EXPECT_EQ(outcomes[0].below + "|" + outcomes[0].name, "|acad.lsp");
    EXPECT_EQ(outcomes[1].below + "|" + outcomes[1].name, "sub|lcm.fas");
    EXPECT_EQ(outcomes[0].error + outcomes[1].error, 0);
}

// A folder that cannot be searched is opened once, and its failure answers
// both listings and every name check of it: one report, not 27.
TEST_F(FolderDriveTest, AFolderNotSearchedIsTriedAndNamedOnce)
{
    temp.addFolder("disk/sub");
    mount();
    FindState search;
    ASSERT_EQ(findFile("d:\\*.*", directoriesOnly, search), "sub");
    closeSearch(search);
    // Removed after it was listed, so opening it later fails because it no longer exists. That is
    // the reason expected below.
    rmdir((temp / "disk/sub").c_str());

    EXPECT_EQ(findFile("d:\\sub\\*.*", directoriesOnly, search), "");
    EXPECT_EQ(findFile("d:\\sub\\*.*", nonDirectories, search), "");
    SearchFolder sub("d:\\sub\\");
    // A folder that is gone does not stop the checks: they return true, as in a folder where
    // nothing was found, and the walk can go on.
    EXPECT_TRUE(runInfectionChecks(sub, search));
    ASSERT_EQ(troubles.size(), 1u);
    EXPECT_EQ(troubles[0].below, "sub");
    EXPECT_EQ(troubles[0].why, NotSearched::vanished);
}

struct MountRow {
    // The mount point's path below disk, also the path a trouble report must give for it.
    const char* below;
    std::optional<NotSearched> withoutX;  // nothing: searched
    std::optional<NotSearched> withX;
};

// Mounts below the folder, each checked before it is entered, with and
// without openat2: the kernel's own file systems and loops never, other
// mounts unless told to stay on one file system. A file on a read-only
// mount is tried once although the checks hold its name twice.
TEST_F(FolderDriveTest, AMountBelowIsCheckedBeforeItIsEntered)
{
    // Three rows lead back to a folder above the mount point: self is disk itself, above is the
    // folder holding disk, and a-again is a, mounted inside a. same/bound shows a sibling folder,
    // which is no loop, so it is searched unless the walk must stay on one file system.
    const MountRow rows[] = {
        {"kernel/proc", NotSearched::kernelFileSystem, NotSearched::otherMount},
        {"loops/self", NotSearched::loop, NotSearched::otherMount},
        {"a/b/above", NotSearched::loop, NotSearched::otherMount},
        {"a/b/c/a-again", NotSearched::loop, NotSearched::otherMount},
        {"same/bound", std::nullopt, NotSearched::otherMount},
        {"readonly", std::nullopt, NotSearched::otherMount},
    };
    // A mount needs an existing folder to lie on, so these are made before the child mounts
    // anything.
    for (const MountRow& row : rows) temp.addFolder(std::string("disk/") + row.below);
    temp.addFile("disk/same/source/acad.fas");
    for (const bool oneFileSystem : {false, true})
        for (const int refusal : {0, ENOSYS}) {
            SCOPED_TRACE(std::string(oneFileSystem ? "-x" : "") + (refusal ? " without openat2" : ""));
            // The mounts live in the child's own namespace and vanish with it, so the four rounds
            // do not disturb each other. Changes to real files do stay, as the line after the
            // child shows.
            const int failures = failuresInChild({.refuseOpenat2With = refusal, .privateMounts = true}, [&] {
                const auto disk = [&](const char* below) { return (temp / "disk" / below).string(); };
                // The first mount doubles as the test of whether mounting is allowed. Its exit
                // code tells the parent to skip, not to fail.
                if (::mount("proc", disk("kernel/proc").c_str(), "proc", 0, nullptr) != 0) _exit(childCannotMount);
                ::mount(disk("").c_str(), disk("loops/self").c_str(), nullptr, MS_BIND, nullptr);
                ::mount(temp.path().c_str(), disk("a/b/above").c_str(), nullptr, MS_BIND, nullptr);
                ::mount(disk("a").c_str(), disk("a/b/c/a-again").c_str(), nullptr, MS_BIND, nullptr);
                ::mount(disk("same/source").c_str(), disk("same/bound").c_str(), nullptr, MS_BIND, nullptr);
                ::mount("cadclean-test", disk("readonly").c_str(), "tmpfs", 0, "size=1m");
                // Must be written before the remount below makes the file system read-only.
                temp.addFile("disk/readonly/acad.lsp");
                ::mount(nullptr, disk("readonly").c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr);
                // The fixture's mount, not the system call. It opens disk inside the child, after
                // the mounts are in place and in the namespace where they exist.
                mount(false, oneFileSystem);

                // A failed ASSERT returns from the lambda alone. The failure is still recorded in
                // the child and reaches the parent through the exit code.
                ASSERT_TRUE(walk());

                for (const MountRow& row : rows) {
                    SCOPED_TRACE(row.below);
                    const std::optional<NotSearched> expected = oneFileSystem ? row.withX : row.withoutX;
                    const auto named = std::count_if(troubles.begin(), troubles.end(),
                                                     [&](const FolderTrouble& trouble) { return trouble.below == row.below; });
                    // A mount that may be searched must not be named at all, and a refused one
                    // exactly once.
                    EXPECT_EQ(named, expected ? 1 : 0);
                    for (const FolderTrouble& trouble : troubles)
                        if (trouble.below == row.below && expected) {
                            EXPECT_EQ(trouble.why, *expected);
                        }
                }
                // On one file system all six mounts are refused. Otherwise it is four: proc and
                // the three loops.
                EXPECT_EQ(troubles.size(), oneFileSystem ? 6u : 4u);
                expectOutsideUntouched();
                EXPECT_TRUE(temp.exists("disk/readonly/acad.lsp"));
                // The read-only file fails to be deleted when its mount is entered. With one file
                // system the mount is not entered, so nothing fails.
                EXPECT_EQ(scanState.failedCount, oneFileSystem ? 0 : 1);
                // The file can be seen through source and through bound, but it is one file: once
                // deleted by one path, it is gone from the other.
                EXPECT_EQ(scanState.cleanedCount, 1);  // same/source/acad.fas, once
            });
            if (failures == childCannotMount) GTEST_SKIP() << "no mount namespace of its own here (needs root)";
            EXPECT_EQ(failures, 0);
            // The child deleted the real file, so it is put back for the next round.
            temp.addFile("disk/same/source/acad.fas");
        }
}

} // namespace

// Listings read ahead on other threads change nothing of the walk: the
// same files met in the same order, the same folders not searched, and the
// readers keep to the engine's order to the end (none is read twice).
TEST_F(FolderDriveTest, ReadingAheadFindsWhatTheWalkAloneFindsInTheSameOrder)
{
    for (int parent = 0; parent < 300; ++parent) {  // more parents than are held, more folders than read ahead
        const std::string folder = "disk/wide/f" + std::to_string(parent);
        // Every seventh parent, 0, 7, up to 294, holds a listed name: 43 files. The others hold a
        // drawing that must not be reported.
        temp.addFile(folder + "/sub/" + (parent % 7 == 0 ? "ACAD.lsp" : "plan.dwg"));
    }
    std::string chain = "disk/chain";
    // A single chain 40 folders deep beside the wide tree, so that reading ahead meets both
    // shapes.
    for (int depth = 0; depth < 40; ++depth) chain += "/d";
    temp.addFile(chain + "/acaddoc.lsp");
    temp.addFile("disk/back\\slash/acad.vlx");
    temp.addFile("disk/\xb9\xfa\xbc\xd2/lcm.fas");
    temp.addFolder("disk/acad.lsp/inside");
    temp.addFile("disk/acad.lsp/inside/acad.sys");
    symlink((temp / "outside").c_str(), (temp / "disk/wide/link-out").c_str());
    temp.addFile("other/acad.fas");
    // Drive e: repeats the path wide/f0/sub of drive d:, so a listing handed to the wrong drive
    // would change the result.
    temp.addFile("other/wide/f0/sub/acad.fas");

    std::vector<std::string> alone;
    rlimit descriptors {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &descriptors), 0);
    // The last time with few descriptors to open: the read-ahead holds fewer.
    for (const unsigned threads : {0U, 1U, 4U, 64U, 65U}) {
        SCOPED_TRACE(threads);
        rlimit fewer = descriptors;
        // Only the soft limit is lowered, and never above what it was. The hard limit stays, which
        // lets the process raise it again afterwards.
        fewer.rlim_cur = std::min<rlim_t>(descriptors.rlim_cur, 100);
        if (threads == 65) {
            ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &fewer), 0);
        }
        outcomes.clear();
        troubles.clear();
        unmountFolderDrives();
        // List-only, because every round must find the same files. A cleaning walk would leave
        // nothing to compare from the second round on.
        mount(true);
        mount(true, false, 'e', "other");
        // Made after both drives are mounted, whose letters it is given. 65 is a mark for the
        // round with few descriptors and means 64 threads. The object goes at the end of the
        // round, before the drives are unmounted again.
        const FolderReadAhead readAhead("de", threads == 65 ? 64 : threads);
        const bool walked = walk();
        // Restored before any assertion can leave the test, or the lowered limit would stay for
        // the tests that follow in this process.
        setrlimit(RLIMIT_NOFILE, &descriptors);
        ASSERT_TRUE(walked);
        EXPECT_TRUE(readAhead.inStep());
        std::vector<std::string> met;
        for (const FileOutcome& outcome : outcomes)
            met.push_back(std::string(1, outcome.drive) + "|" + outcome.below + "|" + outcome.name);
        // The round without threads comes first and sets the result the others are held to, so 0U
        // must stay at the head of the list.
        if (threads == 0) alone = met;
        EXPECT_EQ(met, alone);
        EXPECT_TRUE(troubles.empty());
    }
    // 43 from the wide tree, 4 from the chain and the odd names on d:, and 2 on e:. A followed
    // link-out would add the outside file.
    EXPECT_EQ(alone.size(), 43u + 4u + 2u);
    expectOutsideUntouched();
}

// A folder read (ahead of its turn, or a moment ago) and then moved out of
// the tree, a link to it left in its place, is not cleaned where it now lies.
TEST_F(FolderDriveTest, AFolderMovedOutAfterItWasReadIsNotCleanedThere)
{
    temp.addFile("disk/sub/acad.lsp");
    for (const unsigned threads : {0U, 2U}) {
        SCOPED_TRACE(threads);
        unmountFolderDrives();
        mount();
        const FolderReadAhead readAhead("d", threads);
        FindState search;
        ASSERT_EQ(findFile("d:\\*.*", directoriesOnly, search), "sub");
        closeSearch(search);
        // This makes sure sub has been read and the file found before the folder moves. Without it
        // the deletion below could fail for want of a reading.
        ASSERT_EQ(findFile("d:\\sub\\acad.lsp", nonDirectories, search), "acad.lsp");
        closeSearch(search);

        rename((temp / "disk/sub").c_str(), (temp / "moved-out").c_str());
        // The link leads to the same folder that was read, so the old path still reaches the same
        // file. Only a check of where the folder now lies can refuse it.
        symlink((temp / "moved-out").c_str(), (temp / "disk/sub").c_str());

        EXPECT_FALSE(deleteFile("d:\\sub\\acad.lsp"));
        EXPECT_TRUE(temp.exists("moved-out/acad.lsp"));
        unlink((temp / "disk/sub").c_str());
        // The link is removed first, then the folder goes back to its place, so the second round
        // starts from the same tree.
        rename((temp / "moved-out").c_str(), (temp / "disk/sub").c_str());
    }
}
