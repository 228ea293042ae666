// findFile and deleteFile through the real directory search of the system.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "platform/file_ops.h"
#include "tests/support/test_folder.h"

namespace {

using Names = std::set<std::string>;

// Every name one listing yields, to its end; the search must be closed then.
Names listAll(const std::string& pattern, AttributeFilter filter)
{
    // The search lives in this state between calls: the first call passes the pattern and opens
    // it, later calls pass an empty pattern to continue it, and an empty name marks the end.
    FindState state;
    Names names;
    for (std::string name = findFile(pattern, filter, state); !name.empty();
         name = findFile("", filter, state)) {
        // insert gives false in second for a name already in the set, which is how a repeated
        // entry shows up.
        EXPECT_TRUE(names.insert(name).second) << name << " listed twice";
        EXPECT_NE(state.searchHandle, nullptr);
    }
    EXPECT_EQ(state.searchHandle, nullptr) << "search left open after its end";
    return names;
}

// One file and one folder for each attribute bit, plus a plain one of both kinds, so a filter that
// mixes up bits or kinds yields a wrong set of names.
class FilterTable : public testing::Test {
protected:
    void SetUp() override
    {
        folder.addFile("plain.txt");
        folder.addFile("hidden.txt", FILE_ATTRIBUTE_HIDDEN);
        folder.addFile("system.txt", FILE_ATTRIBUTE_SYSTEM);
        folder.addFile("readonly.txt", FILE_ATTRIBUTE_READONLY);
        folder.addFolder("folder");
        folder.addFolder("hiddenfolder", FILE_ATTRIBUTE_HIDDEN);
        folder.addFolder("systemfolder", FILE_ATTRIBUTE_SYSTEM);
        folder.addFolder("readonlyfolder", FILE_ATTRIBUTE_READONLY);
    }

    TestFolder folder;
};

TEST_F(FilterTable, EachFilterPassesExactlyItsEntries)
{
    const Names files = {"plain.txt", "hidden.txt", "system.txt", "readonly.txt"};
    const Names folders = {".", "..", "folder", "hiddenfolder", "systemfolder", "readonlyfolder"};
    // Wine keeps no read-only bit on folders; Windows does.
    const bool folderKeepsReadOnly =
        (GetFileAttributesA((folder / "readonlyfolder").c_str()) & FILE_ATTRIBUTE_READONLY) != 0;
    // The expected set follows what the file system really stored: readonlyfolder belongs to it
    // only if its attribute can be read back.
    Names readOnly = {"readonly.txt"};
    if (folderKeepsReadOnly) readOnly.insert("readonlyfolder");

    // The single-bit filters pass files and folders alike, so 0x02 gives both hidden.txt and
    // hiddenfolder. 0x102 must give the same pair, since only its 0x02 part counts. Windows
    // reports FILE_ATTRIBUTE_NORMAL rather than 0 for a file with no other attribute, so mask 0
    // matches nothing here.
    const struct {
        const char* label;
        AttributeFilter filter;
        Names expected;
    } rows[] = {
        {"omitted: every non-folder, whatever its bits", nonDirectories, files},
        {"16: every folder, dot entries too, no file", directoriesOnly, folders},
        {"hidden", 0x02, {"hidden.txt", "hiddenfolder"}},
        {"system", 0x04, {"system.txt", "systemfolder"}},
        {"read-only", 0x01, readOnly},
        {"bits above the mask are dropped", 0x102, {"hidden.txt", "hiddenfolder"}},
        {"0x08 alone reduces to mask 0", 0x08, {}},
        {"mask 0 passes only attribute word 0", 0, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(listAll(folder / "*.*", row.filter), row.expected);
    }
}

TEST(FindFile, ExactNameMatchesOtherLetterCaseAndGivesTheStoredName)
{
    TestFolder folder;
    folder.addFile("NOTES.TXT");
    folder.addFile("other.txt");
    FindState state;
    EXPECT_EQ(findFile(folder / "notes.txt", nonDirectories, state), "NOTES.TXT");
    // The pattern fits one entry, but the search stays open after that match; this second call
    // runs into the end and closes it.
    EXPECT_EQ(findFile("", nonDirectories, state), "");
    EXPECT_EQ(state.searchHandle, nullptr);
}

TEST(FindFile, ExactNameSkipsAFolderOfThatName)
{
    TestFolder folder;
    folder.addFolder("ledger.dat");
    FindState state;
    // The one entry that fits the name is a folder and fails the filter, so this first call has to
    // go on to the end and close the search by itself.
    EXPECT_EQ(findFile(folder / "ledger.dat", nonDirectories, state), "");
    EXPECT_EQ(state.searchHandle, nullptr);
}

TEST(FindFile, DriveWithNothingBehindItGivesNothingAtOnce)
{
    // The safe prefix maps c: alone.
    ASSERT_EQ(GetDriveTypeA("m:\\"), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
    FindState state;
    // A wildcard and an exact name are both tried, because each must fail at the opening of the
    // search and leave no handle behind.
    EXPECT_EQ(findFile("m:\\*.*", directoriesOnly, state), "");
    EXPECT_EQ(state.searchHandle, nullptr);
    EXPECT_EQ(findFile("m:\\acad.lsp", nonDirectories, state), "");
    EXPECT_EQ(state.searchHandle, nullptr);
}

TEST(FindFile, ContinuationWithoutOpenSearchGivesNothing)
{
    FindState state;
    // An empty pattern means "continue", and a fresh state has nothing to continue, so the call
    // must return empty instead of starting a search.
    EXPECT_EQ(findFile("", nonDirectories, state), "");
    EXPECT_EQ(state.searchHandle, nullptr);
}

TEST(FindFile, NewPatternReplacesTheOpenSearch)
{
    TestFolder first;
    for (const char* name : {"a1.txt", "a2.txt", "a3.txt"}) first.addFile(name);
    TestFolder second;
    second.addFile("b1.txt");
    second.addFile("b2.txt");

    FindState state;
    // Takes one of the three names and leaves the search open with two unread, so the next pattern
    // meets a state still in use.
    ASSERT_FALSE(findFile(first / "*.*", nonDirectories, state).empty());
    Names rest;
    for (std::string name = findFile(second / "*.*", nonDirectories, state); !name.empty();
         name = findFile("", nonDirectories, state))
        rest.insert(name);
    // An a-name in this set would mean the first search had been continued; a missing b-name would
    // mean the new one did not start at its beginning.
    EXPECT_EQ(rest, (Names{"b1.txt", "b2.txt"}));
    EXPECT_EQ(state.searchHandle, nullptr);
}

TEST(FindFile, DeletingTheFileJustFoundDoesNotDisturbTheListing)
{
    TestFolder folder;
    const Names created = {"f1.bin", "f2.bin", "f3.bin", "f4.bin", "f5.bin", "f6.bin"};
    for (const std::string& name : created) folder.addFile(name);

    FindState state;
    Names deleted;
    for (std::string name = findFile(folder / "*.*", nonDirectories, state); !name.empty();
         name = findFile("", nonDirectories, state)) {
        // The delete falls between two findFile calls on the same open search, the order a scan
        // that deletes as it goes would use. A name listed a second time would fail here, because
        // its file is already gone.
        EXPECT_TRUE(deleteFile(folder / name)) << name;
        deleted.insert(name);
    }
    // Equality with the created set shows that no file was skipped after a neighbour was removed.
    EXPECT_EQ(deleted, created);
    for (const std::string& name : created) EXPECT_FALSE(pathExists(folder / name)) << name;
}

TEST(FindFile, EntriesFailingTheFilterAfterTheLastMatchEndTheSearch)
{
    TestFolder folder;
    folder.addFile("only.txt");
    // On a file system that lists names alphabetically, as NTFS does, sub0 to sub7 come after
    // only.txt. The second call then has to pass over eight non-matching entries and still end
    // cleanly.
    for (int index = 0; index < 8; ++index) folder.addFolder("sub" + std::to_string(index));

    FindState state;
    EXPECT_EQ(findFile(folder / "*.*", nonDirectories, state), "only.txt");
    EXPECT_EQ(findFile("", nonDirectories, state), "");
    EXPECT_EQ(state.searchHandle, nullptr);
    // And the other way round: only the folders pass; the file is skipped
    // wherever the system lists it.
    Names folders = {".", ".."};
    // directoriesOnly passes the dot entries as well, so ten names are expected: "." and ".." plus
    // the eight folders.
    for (int index = 0; index < 8; ++index) folders.insert("sub" + std::to_string(index));
    EXPECT_EQ(listAll(folder / "*.*", directoriesOnly), folders);
}

TEST(DeleteFile, ResultAndFileSystemAgree)
{
    TestFolder folder;
    folder.addFile("plain.lsp");
    folder.addFile("locked.lsp", FILE_ATTRIBUTE_READONLY);
    folder.addFolder("folder.lsp");

    // Windows refuses to delete a read-only file, and DeleteFileA does not remove folders, so both
    // rows expect false and an entry that is still there.
    const struct {
        const char* label;
        std::string path;
        bool deleted;
    } rows[] = {
        {"plain file", folder / "plain.lsp", true},
        {"read-only file", folder / "locked.lsp", false},
        {"folder", folder / "folder.lsp", false},
        {"missing file", folder / "missing.lsp", false},
        {"empty path", "", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        // Taken before the delete, so that one formula fits all rows: the plain file gives true &&
        // !true, so it must be gone; the read-only file gives true && !false, so it must remain;
        // the missing file was absent before and stays absent.
        const bool existed = pathExists(row.path);
        EXPECT_EQ(deleteFile(row.path), row.deleted);
        // Wine can report success for an unlink that never happens.
        EXPECT_EQ(pathExists(row.path), existed && !row.deleted);
    }
    // The file surviving is not enough: a deleteFile that cleared the read-only bit before trying
    // would leave its trace here.
    EXPECT_EQ(GetFileAttributesA((folder / "locked.lsp").c_str()) & FILE_ATTRIBUTE_READONLY,
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY))
        << "the read-only file was changed";
}

} // namespace
