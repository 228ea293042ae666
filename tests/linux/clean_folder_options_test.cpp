#include "ui/terminal/clean_folder_options.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <sstream>

#include "scan/infection_removal.h"

namespace {

struct WrongUse {
    std::vector<std::string> arguments;
    const char* message;
};

TEST(CleanFolderOptions, EveryWrongUseIsNamed)
{
    const WrongUse cases[] = {
        {{}, "no folder given"},
        {{"--yes"}, "no folder given"},
        {{"--dry-run", "/mnt/win"}, "unknown option --dry-run"},
        {{"-r", "/mnt/win"}, "unknown option -r"},
        {{"/mnt/a", "/mnt/b"}, "one folder only"},
        {{"--", "/mnt/a", "/mnt/b"}, "one folder only"},
        {{""}, "empty"},
        {{"--list", "--yes", "/mnt/win"}, "--list deletes nothing"},
        {{"--null", "/mnt/win"}, "--null goes with --list only"},
        {{"-0", "--yes", "/mnt/win"}, "--null goes with --list only"},
    };
    for (const WrongUse& row : cases) {
        SCOPED_TRACE(::testing::PrintToString(row.arguments));
        const ParsedCommandLine parsed = parseCleanFolderArguments(row.arguments);
        EXPECT_NE(parsed.error.find(row.message), std::string::npos) << parsed.error;
    }
}

TEST(CleanFolderOptions, OptionsAndTheFolderAreTakenInAnyOrder)
{
    const ParsedCommandLine parsed = parseCleanFolderArguments({"-x", "/mnt/win", "--yes"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.folder, "/mnt/win");
    EXPECT_TRUE(parsed.options.confirmed);
    EXPECT_TRUE(parsed.options.oneFileSystem);
    EXPECT_FALSE(parsed.options.listOnly);

    // After "--" a folder may begin with a dash.
    const ParsedCommandLine dashed = parseCleanFolderArguments({"--list", "--", "--yes"});
    ASSERT_EQ(dashed.error, "");
    EXPECT_EQ(dashed.options.folder, "--yes");
    EXPECT_TRUE(dashed.options.listOnly);
    EXPECT_FALSE(dashed.options.confirmed);

    for (const char* null : {"-0", "--null"}) {
        const ParsedCommandLine raw = parseCleanFolderArguments({null, "/mnt/win", "--list"});
        ASSERT_EQ(raw.error, "");
        EXPECT_TRUE(raw.options.nullTerminated);
        EXPECT_TRUE(raw.options.listOnly);
    }

    EXPECT_TRUE(parseCleanFolderArguments({"--help"}).options.help);
    EXPECT_EQ(parseCleanFolderArguments({"--help", "--bogus"}).error, "unknown option --bogus");
}

TEST(CleanFolderOptions, TheHelpNamesEveryInfectionNameOnceAndFitsATerminal)
{
    const std::string usage = cleanFolderUsage();
    const std::string opening = "whatever its content:\n";
    const std::size_t from = usage.find(opening);
    ASSERT_NE(from, std::string::npos);
    const std::size_t to = usage.find("\n\n", from);
    std::istringstream names(usage.substr(from + opening.size(), to - from - opening.size()));
    std::multiset<std::string> named{std::istream_iterator<std::string>(names), {}};
    const std::set<std::string> expected(infectionNameList.begin(), infectionNameList.end());
    EXPECT_EQ(named, std::multiset<std::string>(expected.begin(), expected.end()));

    for (std::size_t start = 0, end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);
}

} // namespace
