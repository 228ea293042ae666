// The directory search as the scan sees it, over the test platform's
// system search: attribute filters and the life of the open search.

#include <gtest/gtest.h>

#include "platform/file_ops.h"
#include "tests/host/fake_platform.h"

namespace {

// The first call passes the pattern and the later ones an empty string, which continues the search
// held in state. An empty name ends the loop, and by then findFile must have closed the search
// itself.
std::vector<std::string> listAll(const std::string& pattern, AttributeFilter filter)
{
    FindState state;
    std::vector<std::string> names;
    for (std::string name = findFile(pattern, filter, state); !name.empty(); name = findFile("", filter, state))
        names.push_back(name);
    EXPECT_EQ(state.searchHandle, nullptr);
    return names;
}

// The order of the entries matters: the system search lists them as they were added, and the tests
// expect the files first, from plain.txt to odd.tmp, and the three folders last.
class FindFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake::reset();
        fake::addFile("c:\\d\\plain.txt", 0);
        fake::addFile("c:\\d\\archived.txt", fake::archive);
        fake::addFile("c:\\d\\hidden.txt", fake::hidden | fake::archive);
        fake::addFile("c:\\d\\system.sys", fake::systemFile);
        fake::addFile("c:\\d\\locked.txt", fake::readOnly);
        fake::addFile("c:\\d\\odd.tmp", 0x100);  // temporary: no bit of the mask
        fake::addDirectory("c:\\d\\sub");
        fake::addDirectory("c:\\d\\secret", fake::directory | fake::hidden);
        fake::addDirectory("c:\\d\\old", fake::directory | fake::readOnly | fake::systemFile);
    }
};

TEST_F(FindFile, AppliesEachKindOfFilter)
{
    struct Case {
        const char* name;
        AttributeFilter filter;
        std::vector<std::string> names;
    };
    // A filter of several bits matches an entry that has at least one of them: 0x05 takes
    // locked.txt (0x01), system.sys (0x04) and old (0x15). Of 0x102 only 0x02 remains, and of
    // 0x108 nothing, which then acts as 0. Filter 0 compares the whole attribute word, so odd.tmp
    // with 0x100 is left out although none of its bits are in the mask.
    const Case cases[] = {
        {"omitted: every entry that is no directory", nonDirectories,
         {"plain.txt", "archived.txt", "hidden.txt", "system.sys", "locked.txt", "odd.tmp"}},
        {"16: directories, dot entries included", directoriesOnly, {".", "..", "sub", "secret", "old"}},
        {"hidden", 0x02, {"hidden.txt", "secret"}},
        {"bits above the mask are dropped", 0x102, {"hidden.txt", "secret"}},
        {"read-only or system", 0x05, {"system.sys", "locked.txt", "old"}},
        {"0: only an attribute word of 0", 0, {"plain.txt"}},
        {"a mask of 0 after dropping bits", 0x108, {"plain.txt"}},
    };
    for (const Case& c : cases) EXPECT_EQ(listAll("c:\\d\\*.*", c.filter), c.names) << c.name;
}

TEST_F(FindFile, AnExactNameIgnoresCaseAndReturnsTheStoredName)
{
    fake::addFile("c:\\d\\ACAD.LSP");
    fake::addDirectory("c:\\d\\acad.fas");
    EXPECT_EQ(listAll("c:\\d\\acad.lsp", nonDirectories), (std::vector<std::string>{"ACAD.LSP"}));
    // The name exists, but as a directory, so the single match fails the filter. listAll also
    // checks that the search was closed on the way out.
    EXPECT_TRUE(listAll("c:\\d\\acad.fas", nonDirectories).empty());
}

TEST_F(FindFile, NothingBehindADriveLetterGivesNothingAndLeavesNoSearch)
{
    FindState state;
    // No drive m: was added, so the system search returns a null handle and there is nothing to
    // close.
    EXPECT_EQ(findFile("m:\\*.*", nonDirectories, state), "");
    EXPECT_EQ(state.searchHandle, nullptr);
    EXPECT_EQ(fake::openSearches(), 0);
}

TEST_F(FindFile, AContinuationWithoutASearchMakesNoSystemCall)
{
    FindState state;
    // Open, next and close are counted together, so an equal count rules out all three.
    const int calls = fake::systemSearchCalls();
    EXPECT_EQ(findFile("", nonDirectories, state), "");
    EXPECT_EQ(fake::systemSearchCalls(), calls);
}

TEST_F(FindFile, ANewPatternClosesTheOpenSearch)
{
    fake::addFile("c:\\e\\one.txt");
    fake::addFile("c:\\e\\two.txt");
    FindState state;
    EXPECT_EQ(findFile("c:\\d\\*.*", nonDirectories, state), "plain.txt");
    EXPECT_EQ(findFile("c:\\e\\*.*", nonDirectories, state), "one.txt");
    // The first search still had entries left. A count of 1 shows that it was closed when the
    // second pattern came, not merely forgotten.
    EXPECT_EQ(fake::openSearches(), 1);
    EXPECT_EQ(findFile("", nonDirectories, state), "two.txt");
    EXPECT_EQ(findFile("", nonDirectories, state), "");
    EXPECT_EQ(fake::openSearches(), 0);
}

TEST_F(FindFile, TrailingEntriesThatFailTheFilterEndTheSearch)
{
    FindState state;
    // The directories come last in the listing: after odd.tmp nothing passes.
    for (int i = 0; i < 5; ++i) findFile(i == 0 ? "c:\\d\\*.*" : "", nonDirectories, state);
    // The loop took plain.txt, archived.txt, hidden.txt, system.sys and locked.txt, so this sixth
    // call gives the last file.
    EXPECT_EQ(findFile("", nonDirectories, state), "odd.tmp");
    // Three folders are still unread, so findFile cannot know yet that nothing more will pass. The
    // next call has to read past them, reach the end and close the search.
    EXPECT_NE(state.searchHandle, nullptr);
    EXPECT_EQ(findFile("", nonDirectories, state), "");
    EXPECT_EQ(state.searchHandle, nullptr);
    EXPECT_EQ(fake::openSearches(), 0);
}

TEST_F(FindFile, ASearchLeftOpenIsClosedWithItsState)
{
    {
        FindState state;
        EXPECT_EQ(findFile("c:\\d\\*.*", nonDirectories, state), "plain.txt");
        EXPECT_EQ(fake::openSearches(), 1);
        closeSearch(state);
        EXPECT_EQ(fake::openSearches(), 0);
        // A second close must not reach the system: the test platform throws when a search that is
        // not open is closed.
        closeSearch(state);
        // A closed state can be used again. This search is left open on purpose, so that the end
        // of the block has one to close.
        EXPECT_EQ(findFile("c:\\d\\*.*", nonDirectories, state), "plain.txt");
    }
    EXPECT_EQ(fake::openSearches(), 0);
}

} // namespace
