/*
 * Checks the translation between the engine's paths, a drive letter with backslashes, and Linux
 * paths below the folder that stands for the drive. Slash and backslash trade places on the way,
 * so a Linux name that contains a backslash survives.
 */
#include "platform/folder_drives/drive_path.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// An empty path means the drive's top folder, while nullopt means the text was refused; the two
// must not be mixed up.
struct FolderCase {
    const char* text;
    std::optional<std::string> below;
};

TEST(DrivePath, FolderTextsBecomePathsBelowTheirDrivesFolder)
{
    // A folder text has to end in a backslash, and its drive letter must be lower case. Empty
    // names, "." and ".." are refused.
    const FolderCase cases[] = {
        {"d:\\", ""},
        {"d:\\Users\\li\\", "Users/li"},
        {"d:\\图纸\\项目A\\", "图纸/项目A"},
        // A name's own slash (a backslash on Linux) comes back as a backslash.
        {"d:\\a/b\\c\\", "a\\b/c"},
        {"c:\\", ""},
        {"z:\\acad\\", "acad"},
        {"1:\\", std::nullopt},
        {"d:", std::nullopt},
        {"d:\\Users", std::nullopt},
        {"d:\\Users\\\\li\\", std::nullopt},
        {"d:\\..\\", std::nullopt},
        {"d:\\Users\\.\\", std::nullopt},
        {"D:\\", std::nullopt},
    };
    for (const FolderCase& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(folderBelowDrive(row.text), row.below);
    }
}

TEST(DrivePath, AnEntryTextSplitsIntoItsFolderAndItsLinuxName)
{
    const std::optional<DriveEntryPath> split = splitDrivePath("d:\\Users\\li\\a/b.lsp");
    ASSERT_TRUE(split);
    // The split is at the last backslash; the slash belongs to the name.
    EXPECT_EQ(split->folder, "Users/li");
    EXPECT_EQ(split->name, "a\\b.lsp");

    const std::optional<DriveEntryPath> atTop = splitDrivePath("d:\\acad.lsp");
    ASSERT_TRUE(atTop);
    EXPECT_EQ(atTop->folder, "");
    EXPECT_EQ(atTop->name, "acad.lsp");

    // Nothing follows the last backslash, so there is no entry to name.
    EXPECT_FALSE(splitDrivePath("d:\\Users\\"));
    const std::optional<DriveEntryPath> onE = splitDrivePath("e:\\x\\acad.lsp");
    ASSERT_TRUE(onE);
    EXPECT_EQ(onE->drive, 'e');
    EXPECT_EQ(onE->folder, "x");
    EXPECT_FALSE(splitDrivePath("E:\\acad.lsp"));
    EXPECT_FALSE(splitDrivePath("acad.lsp"));
}

TEST(DrivePath, EveryLinuxNameSurvivesTheWayToTheEngineAndBack)
{
    for (const std::string name : {"plain", "a\\b", "a/b", "\\\\//", "\xff\xfe", "照片 🙂"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(swapSeparators(swapSeparators(name)), name);
        // In "a/b" the slash at index 1 becomes the first backslash at index 1; without a slash
        // both searches find nothing.
        EXPECT_EQ(swapSeparators(name).find('\\'), name.find('/'));
    }
}

TEST(DrivePath, PathsForAPersonJoinTheFolderAndTheNameWithSlashes)
{
    EXPECT_EQ(joinBelow("/mnt/win", "Users/li", "acad.lsp"), "/mnt/win/Users/li/acad.lsp");
    // A slash already at the end is not doubled, and an empty folder adds none.
    EXPECT_EQ(joinBelow("/mnt/win/", "", "acad.lsp"), "/mnt/win/acad.lsp");
    EXPECT_EQ(joinBelow("/mnt/win", "Users", ""), "/mnt/win/Users/");
}

} // namespace
