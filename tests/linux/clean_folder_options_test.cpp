/*
 * Gives argument lists to parseCleanFolderArguments and checks the ParsedCommandLine that comes
 * back: its error text for command lines that must be refused, its options for those that must be
 * taken. An empty error means accepted, so most tests assert that first and read the options only
 * afterwards. The last two tests tie the command line to the engine's own data, the limit
 * mostFolders and the names in infectionNameList, so a change there shows up here. The tests share
 * no state and touch no disk.
 */
#include "ui/terminal/clean_folder_options.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <set>
#include <sstream>

#include "scan/infection_removal.h"

namespace {

// The message is a fragment to be found somewhere in the error, so a row can quote just the part
// that tells it apart, such as "not '65'".
struct WrongUse {
    std::vector<std::string> arguments;
    const char* message;
};

TEST(CleanFolderOptions, EveryWrongUseIsNamed)
{
    // Several rows fix how arguments are consumed before anything is judged. "-j" takes the next
    // argument as its value even when it looks like a folder, so "/mnt/win" is reported as a bad
    // thread count and not as a missing one. In "-xr" the known x passes and only "-r" is named.
    // In "-x0 -" the lone dash is no unknown option, so the complaint is about --null without
    // --list.
    const WrongUse cases[] = {
        {{}, "no folder given"},
        {{"--yes"}, "no folder given"},
        {{"--dry-run", "/mnt/win"}, "unknown option --dry-run"},
        {{"-r", "/mnt/win"}, "unknown option -r"},
        {{""}, "empty"},
        {{"/mnt/a", ""}, "empty"},
        {{"--all-windows-disks", "/mnt/a"}, "--all-windows-disks takes no folder"},
        {{"--log"}, "--log takes a file name"},
        {{"/mnt/a", "--log"}, "--log takes a file name"},
        {{"--log", "", "/mnt/a"}, "not an empty text"},
        {{"--log=", "/mnt/a"}, "not an empty text"},
        {{"--list", "--yes", "/mnt/win"}, "--list deletes nothing"},
        {{"--null", "/mnt/win"}, "--null goes with --list only"},
        {{"-0", "--yes", "/mnt/win"}, "--null goes with --list only"},
        {{"--list", "-0", "--json", "/mnt/win"}, "--null and --json do not go together"},
        {{"-j", "/mnt/win"}, "-j (--threads) takes a number of threads from 0 to 64, not '/mnt/win'"},
        {{"/mnt/win", "--threads"}, "-j (--threads) takes a number of threads from 0 to 64"},
        {{"-j65", "/mnt/win"}, "not '65'"},
        {{"--threads=-1", "/mnt/win"}, "not '-1'"},
        {{"--threads=", "/mnt/win"}, "not ''"},
        {{"-j", "4x", "/mnt/win"}, "not '4x'"},
        // Bundled short options are each known, and a long option is
        // taken only whole and without a value it does not take.
        {{"-xr", "/mnt/win"}, "unknown option -r"},
        {{"-x0", "-", "/mnt/win"}, "--null goes with --list only"},
        {{"/mnt/win", "-xj"}, "-j (--threads) takes a number of threads from 0 to 64"},
        {{"-xj65", "/mnt/win"}, "not '65'"},
        {{"-j4x", "/mnt/win"}, "not '4x'"},
        {{"--lis", "/mnt/win"}, "unknown option --lis"},
        {{"--list=yes", "/mnt/win"}, "--list takes no value"},
    };
    for (const WrongUse& row : cases) {
        // The rows share one assertion, so the trace is what tells which arguments failed.
        SCOPED_TRACE(::testing::PrintToString(row.arguments));
        const ParsedCommandLine parsed = parseCleanFolderArguments(row.arguments);
        // A command line that is wrongly accepted fails here too: its error is empty, and no
        // fragment is found in an empty text.
        EXPECT_NE(parsed.error.find(row.message), std::string::npos) << parsed.error;
    }
}

TEST(CleanFolderOptions, OptionsAndTheFolderAreTakenInAnyOrder)
{
    const ParsedCommandLine parsed = parseCleanFolderArguments({"-x", "/mnt/win", "--yes"});
    // A refused command line ends the test here, as its options would say nothing about the
    // parsing under test.
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.folders, std::vector<std::string>{"/mnt/win"});
    EXPECT_TRUE(parsed.options.confirmed);
    EXPECT_TRUE(parsed.options.oneFileSystem);
    EXPECT_FALSE(parsed.options.listOnly);

    // After "--" a folder may begin with a dash.
    const ParsedCommandLine dashed = parseCleanFolderArguments({"--list", "--", "--yes"});
    ASSERT_EQ(dashed.error, "");
    EXPECT_EQ(dashed.options.folders, std::vector<std::string>{"--yes"});
    EXPECT_TRUE(dashed.options.listOnly);
    EXPECT_FALSE(dashed.options.confirmed);

    // Several folders in the order given; --log's file is not a folder.
    const ParsedCommandLine several =
        parseCleanFolderArguments({"/mnt/a", "--log", "/tmp/x.log", "--json", "/mnt/b", "--", "-c"});
    ASSERT_EQ(several.error, "");
    // The "-c" comes after "--" and is therefore a folder, while "/tmp/x.log" is used up by --log
    // and must not appear in the list.
    EXPECT_EQ(several.options.folders, (std::vector<std::string>{"/mnt/a", "/mnt/b", "-c"}));
    EXPECT_EQ(several.options.logFile, "/tmp/x.log");
    EXPECT_TRUE(several.options.json);
    EXPECT_EQ(parseCleanFolderArguments({"--log=/tmp/y.log", "/mnt/a"}).options.logFile, "/tmp/y.log");
    // This line and the next look at one option only and leave the error unchecked.
    EXPECT_TRUE(parseCleanFolderArguments({"--all-windows-disks", "--list"}).options.allWindowsDisks);
    EXPECT_TRUE(parseCleanFolderArguments({"--names"}).options.names);
    // The threads reading ahead: unset is the default; a number in any form.
    EXPECT_FALSE(parseCleanFolderArguments({"/mnt/a"}).options.threads.has_value());
    // Covers the four spellings of the value: separate or joined, after the short or the long
    // option, with both ends of the range, 0 and 64.
    for (const auto& [arguments, threads] : std::vector<std::pair<std::vector<std::string>, unsigned>>{
             {{"-j", "0", "/mnt/a"}, 0}, {{"-j8", "/mnt/a"}, 8}, {{"--threads", "64", "/mnt/a"}, 64},
             {{"/mnt/a", "--threads=2"}, 2}}) {
        const ParsedCommandLine withThreads = parseCleanFolderArguments(arguments);
        ASSERT_EQ(withThreads.error, "") << arguments[0];
        // An optional equals a plain number only when it holds one, so "-j 0" must store 0 and not
        // leave the option unset, which stands for the default.
        EXPECT_EQ(withThreads.options.threads, threads) << arguments[0];
        EXPECT_EQ(withThreads.options.folders, std::vector<std::string>{"/mnt/a"});
    }
    // Here --list comes last, so whether --null is allowed can be decided only after all arguments
    // have been read, not when --null is met.
    for (const char* null : {"-0", "--null"}) {
        const ParsedCommandLine raw = parseCleanFolderArguments({null, "/mnt/win", "--list"});
        ASSERT_EQ(raw.error, "");
        EXPECT_TRUE(raw.options.nullTerminated);
        EXPECT_TRUE(raw.options.listOnly);
    }

    EXPECT_TRUE(parseCleanFolderArguments({"--help"}).options.help);
    // Asking for help does not hide a wrong option that follows it.
    EXPECT_EQ(parseCleanFolderArguments({"--help", "--bogus"}).error, "unknown option --bogus");
}

TEST(CleanFolderOptions, ShortOptionsBundleAndValuesJoinAsGetoptTakesThem)
{
    struct Row {
        std::vector<std::string> arguments;
        bool oneFileSystem;
        bool nullTerminated;
        std::optional<unsigned> threads;
        std::vector<std::string> folders;
    };
    // A bundle is read letter by letter until one takes a value, and that one gets the rest of the
    // argument. In "-0xj0" the first 0 is the --null option, x is set, and the last 0 is the value
    // of j, giving zero threads. In "-xj" nothing is left over, so the next argument, "16",
    // becomes the value. A lone "-" counts as a folder.
    const Row rows[] = {
        {{"-xj4", "/mnt/a"}, true, false, 4, {"/mnt/a"}},
        {{"-xj", "16", "/mnt/a"}, true, false, 16, {"/mnt/a"}},
        {{"--list", "-0xj0", "/mnt/a"}, true, true, 0, {"/mnt/a"}},
        {{"--list", "-x0", "/mnt/a", "--threads=4"}, true, true, 4, {"/mnt/a"}},
        {{"--threads", "4", "--", "-x", "--list"}, false, false, 4, {"-x", "--list"}},
        {{"-j", "2", "-", "/mnt/a"}, false, false, 2, {"-", "/mnt/a"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.arguments));
        const ParsedCommandLine parsed = parseCleanFolderArguments(row.arguments);
        ASSERT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.options.oneFileSystem, row.oneFileSystem);
        EXPECT_EQ(parsed.options.nullTerminated, row.nullTerminated);
        EXPECT_EQ(parsed.options.threads, row.threads);
        EXPECT_EQ(parsed.options.folders, row.folders);
    }
    // An option that needs a value takes the next argument as it stands, even one that begins with
    // a dash.
    EXPECT_EQ(parseCleanFolderArguments({"--log", "-x", "/mnt/a"}).options.logFile, "-x");
    EXPECT_TRUE(parseCleanFolderArguments({"-xh"}).options.help);
}

TEST(CleanFolderOptions, AsManyFoldersAsTheEngineHasDrivesAndNoMore)
{
    std::vector<std::string> folders;
    // Fills the list exactly to the limit, which must still be accepted; the folder added
    // afterwards is the first one too many.
    for (std::size_t index = 0; index < mostFolders; ++index) folders.push_back("/mnt/" + std::to_string(index));
    EXPECT_EQ(parseCleanFolderArguments(folders).error, "");
    folders.push_back("/mnt/one-more");
    // The numbers are written out, so this text has to change along with mostFolders.
    EXPECT_NE(parseCleanFolderArguments(folders).error.find("24 folders given: at most 23"), std::string::npos);
}

TEST(CleanFolderOptions, TheHelpNamesEveryInfectionNameOnceAndFitsATerminal)
{
    const std::string usage = cleanFolderUsage();
    const std::string opening = "whatever its content:\n";
    const std::size_t from = usage.find(opening);
    ASSERT_NE(from, std::string::npos);
    // The list of names runs from the opening line to the first blank line; a blank line put
    // inside the list would cut it short and fail the comparison.
    const std::size_t to = usage.find("\n\n", from);
    std::istringstream names(usage.substr(from + opening.size(), to - from - opening.size()));
    // Reading by whitespace makes the layout of the columns and lines irrelevant. The multiset
    // keeps repeats, so a name printed twice makes the comparison fail.
    std::multiset<std::string> named{std::istream_iterator<std::string>(names), {}};
    // Passing the engine's list through a set removes repeats in it, so a name is expected once
    // however often the list holds it.
    const std::set<std::string> expected(infectionNameList.begin(), infectionNameList.end());
    EXPECT_EQ(named, std::multiset<std::string>(expected.begin(), expected.end()));

    // Measures from line start to line break, without the break itself. The length is in bytes, so
    // a character outside ASCII counts for more than one.
    for (std::size_t start = 0, end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);
}

} // namespace
