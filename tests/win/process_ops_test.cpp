// The process list and termination by name, against real processes: copies
// of the idle program running as acad.exe (twice) and dwgrun.exe.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/process_ops.h"
#include "tests/support/child_process.h"
#include "tests/support/test_folder.h"
#include "tests/support/wait_until.h"

namespace {

// Copies the test tree's idle program to `path` (a new image name).
bool copyIdleProgram(const std::string& path)
{
    // FALSE as the last argument lets the copy replace a file already at that path.
    return CopyFileA((programFolder() + "idle_child.exe").c_str(), path.c_str(), FALSE) != FALSE;
}

std::vector<DWORD> idsNamed(const std::string& imageName)
{
    // Ids keep the order in which listProcesses gave them, which firstAcadInSnapshot relies on.
    // The comparison is exact, letter case included.
    std::vector<DWORD> ids;
    for (const ProcessRecord& record : listProcesses())
        if (record.imageName == imageName) ids.push_back(record.processId);
    return ids;
}

bool listed(DWORD processId)
{
    const std::vector<ProcessRecord> processes = listProcesses();
    return std::any_of(processes.begin(), processes.end(),
                       [&](const ProcessRecord& record) { return record.processId == processId; });
}

// Two acad.exe from two folders and one dwgrun.exe, all listed by the time
// a test starts.
class RunningTargets : public testing::Test {
protected:
    void SetUp() override
    {
        // Another acad.exe in this prefix would be ended in place of ours.
        ASSERT_TRUE(idsNamed("acad.exe").empty()) << "an acad.exe is already running";
        ASSERT_TRUE(idsNamed("dwgrun.exe").empty()) << "a dwgrun.exe is already running";
        folder.addFolder("one");
        folder.addFolder("two");
        // The order fixes the indices the tests use: children[0] and children[1] are the two
        // acad.exe, children[2] is dwgrun.exe. The two copies sit in separate folders because they
        // share one file name.
        for (const char* path : {"one\\acad.exe", "two\\acad.exe", "dwgrun.exe"}) {
            ASSERT_TRUE(copyIdleProgram(folder / path)) << path;
            children.push_back(std::make_unique<ChildProcess>(folder / path));
            ASSERT_TRUE(children.back()->running()) << path;
        }
        // A test that looked at the list too early could miss a process just started, so set-up
        // ends only when all three ids are in it.
        for (const auto& child : children)
            ASSERT_TRUE(waitUntil([&] { return listed(child->id()); }));
    }

    // Of the two acad.exe, the one the snapshot yields first.
    const ChildProcess& firstAcadInSnapshot() const
    {
        // Takes a new snapshot on every call, so it needs an acad.exe in the list; front() on an
        // empty vector is undefined. Once one of the two has ended, the answer can change.
        const DWORD first = idsNamed("acad.exe").front();
        return first == children[0]->id() ? *children[0] : *children[1];
    }
    const ChildProcess& secondAcadInSnapshot() const
    {
        // Compares addresses, which works because firstAcadInSnapshot returns a reference to the
        // object held in children and not a copy.
        return &firstAcadInSnapshot() == children[0].get() ? *children[1] : *children[0];
    }

    // Declared before children and therefore destroyed after them: the ChildProcess objects go
    // first, then the folder that holds their program files.
    TestFolder folder;
    std::vector<std::unique_ptr<ChildProcess>> children;
};

TEST_F(RunningTargets, ListHoldsEveryCopyWithItsRecord)
{
    const std::vector<ProcessRecord> processes = listProcesses();
    ASSERT_LE(processes.size(), processListCapacity);
    const std::pair<const ChildProcess*, const char*> expected[] = {
        {children[0].get(), "acad.exe"}, {children[1].get(), "acad.exe"},
        {children[2].get(), "dwgrun.exe"}};
    for (const auto& [child, imageName] : expected) {
        SCOPED_TRACE(imageName);
        // Looks records up by process id, since two of the three share the name acad.exe and a
        // search by name could find the wrong one.
        const auto record =
            std::find_if(processes.begin(), processes.end(),
                         [&](const ProcessRecord& each) { return each.processId == child->id(); });
        ASSERT_NE(record, processes.end());
        EXPECT_EQ(record->imageName, imageName);
        // The fixture starts the children directly, so this test process is their parent.
        EXPECT_EQ(record->parentProcessId, GetCurrentProcessId());
        EXPECT_GE(record->threadCount, 1u);
    }
}

TEST_F(RunningTargets, EndsOnlyTheFirstOfTwoSameNamedProcesses)
{
    // Both references are taken before anything is ended; afterwards the first process may have
    // left the list and the survivor would be reported as the first.
    const ChildProcess& first = firstAcadInSnapshot();
    const ChildProcess& second = secondAcadInSnapshot();
    EXPECT_TRUE(terminateProcessByName("acad.exe"));
    EXPECT_TRUE(first.waitForExit(10000));
    EXPECT_TRUE(second.running());
    EXPECT_TRUE(children[2]->running());
}

TEST_F(RunningTargets, NameMatchesWholeNameWithLetterCaseIgnored)
{
    EXPECT_TRUE(terminateProcessByName("DWGRUN.EXE"));
    EXPECT_TRUE(children[2]->waitForExit(10000));
    // Both acad.exe are still running here, so the one to be ended has to be worked out from the
    // snapshot before the call.
    const ChildProcess& first = firstAcadInSnapshot();
    EXPECT_TRUE(terminateProcessByName("Acad.Exe"));
    EXPECT_TRUE(first.waitForExit(10000));
}

TEST_F(RunningTargets, NamesNoProcessBearsEndNothing)
{
    // Near misses of acad.exe: the name without its extension, cut short at the end, cut at the
    // front, and with a trailing space. A prefix, substring or trimmed comparison would end a
    // process on one of them.
    for (const char* name : {"", "acad", "acad.ex", "cad.exe", "acad.exe ", "nosuchprogram.exe"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(terminateProcessByName(name));
    }
    for (const auto& child : children) EXPECT_TRUE(child->running());
}

TEST(TerminateByName, WindowTitleNamesItsOwnerWhateverTheImageName)
{
    TestFolder folder;
    ASSERT_TRUE(copyIdleProgram(folder / "helper.exe"));
    // The title has no spaces, so the idle program receives exactly two arguments and creates its
    // hidden window. The image is called helper.exe, so a match can come only from the window
    // title.
    const ChildProcess child(folder / "helper.exe", "--window dwgwin-title");
    // The child creates its window some time after it starts, and ending it by title cannot work
    // before then.
    ASSERT_TRUE(waitUntil([] { return FindWindowA(nullptr, "dwgwin-title") != nullptr; }));

    EXPECT_TRUE(terminateProcessByName("dwgwin-title"));
    EXPECT_TRUE(child.waitForExit(10000));
}

} // namespace
