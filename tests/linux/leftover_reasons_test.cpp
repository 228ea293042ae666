// The reasons given for what stays, from the kernel's answers: each row is
// what the kernel said, and what a technician reading the line must be told.

#include "ui/terminal/leftover_reasons.h"
#include "ui/terminal/shell_word.h"
#include "ui/terminal/utf8.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/linux/temp_folder.h"

namespace {

constexpr uid_t root = 0;
constexpr uid_t user = 1000;

// Facts the kernel did give: the leading true marks them as known. Rows where it said nothing use
// NodeFacts{} instead.
NodeFacts node(uid_t owner, mode_t mode, bool immutable = false, bool appendOnly = false)
{
    return {true, owner, mode, immutable, appendOnly};
}

// folderBelow is relative to the mount point, /mnt/win in these tests, and names the folder the
// second argument describes. The advice must carry the joined path, so "a" becomes /mnt/win/a.
RefusalFacts facts(const NodeFacts& file, const NodeFacts& folder, const std::string& folderBelow, bool onFuse)
{
    RefusalFacts facts;
    facts.file = file;
    facts.folder = folder;
    facts.folderBelow = folderBelow;
    facts.onFuse = onFuse;
    return facts;
}

// One answer of the kernel, who asked, and what the texts must and must not say. The expected
// texts are parts, so the rest of the wording may change freely.
struct ReasonCase {
    const char* what;
    int error;
    uid_t asker;
    RefusalFacts facts;
    std::string why;       // a part of the reason
    std::string whatToDo;  // a part of the advice
    std::string never;     // what would send the technician the wrong way
};

void expectReason(const ReasonCase& row, const LeftoverReason& reason)
{
    EXPECT_NE(reason.why.find(row.why), std::string::npos) << reason.why;
    EXPECT_NE(reason.whatToDo.find(row.whatToDo), std::string::npos) << reason.whatToDo;
    // An empty text is found in every string, so without this test a row with nothing to forbid
    // would always fail.
    if (!row.never.empty()) {
        EXPECT_EQ((reason.why + reason.whatToDo).find(row.never), std::string::npos)
            << reason.why << ": " << reason.whatToDo;
    }
}

const NodeFacts plainFile = node(user, S_IFREG | 0644);
const NodeFacts ownFolder = node(user, S_IFDIR | 0755);
// Mode 0755 and owned by root: the plain user may enter and list it but not delete from it.
const NodeFacts rootsFolder = node(root, S_IFDIR | 0755);

TEST(LeftoverReasons, AFileThatStaysIsExplainedByTheKernelsOwnAnswers)
{
    // Deleting needs write and search permission on the folder, and the advice should add just
    // what is missing: 0555 lacks w, so u+w, while 0444 lacks w and x, so u+wx. With flags, the
    // command must name the right node, and the folder comes before the file when both are in the
    // way.
    const ReasonCase cases[] = {
        {"an immutable file, to root", EPERM, root, facts(node(root, S_IFREG | 0644, true), rootsFolder, "a", false),
         "the file is immutable", "chattr -i '/mnt/win/a/acad.lsp', then run again", "as root"},
        {"an immutable file in the user's own folder", EPERM, user,
         facts(node(user, S_IFREG | 0644, true), ownFolder, "a", false),
         "the file is immutable", "as root: chattr -i '/mnt/win/a/acad.lsp'", "chmod"},
        {"an append-only file", EPERM, root, facts(node(root, S_IFREG | 0644, false, true), rootsFolder, "a", false),
         "the file is append-only", "chattr -a '/mnt/win/a/acad.lsp'", "chattr -i"},
        {"both flags on the file", EPERM, root, facts(node(root, S_IFREG | 0644, true, true), rootsFolder, "a", false),
         "the file is immutable and append-only", "chattr -ia '/mnt/win/a/acad.lsp'", ""},
        {"an immutable folder", EPERM, root, facts(plainFile, node(root, S_IFDIR | 0755, true), "a", false),
         "its folder is immutable", "chattr -i '/mnt/win/a',", "acad.lsp'"},
        {"an append-only folder and an immutable file", EPERM, root,
         facts(node(root, S_IFREG | 0644, true), node(root, S_IFDIR | 0755, false, true), "a", false),
         "its folder is append-only and the file is immutable",
         "chattr -a '/mnt/win/a' && chattr -i '/mnt/win/a/acad.lsp', then run again", ""},
        {"the user's own folder of mode 555", EACCES, user, facts(plainFile, node(user, S_IFDIR | 0555), "a", false),
         "the folder is yours, but its mode (0555)", "chmod u+w '/mnt/win/a', then run again", "root"},
        {"the user's own folder of mode 444", EACCES, user, facts(plainFile, node(user, S_IFDIR | 0444), "a", false),
         "(0444)", "chmod u+wx '/mnt/win/a'", "root"},
        {"another user's folder", EACCES, user, facts(plainFile, rootsFolder, "a", false),
         "not writable for this user (it belongs to uid 0)", "run again as root (sudo) or as the folder's owner",
         "chmod"},
        {"a sticky folder and another user's file", EPERM, user,
         facts(node(root, S_IFREG | 0644), node(root, S_IFDIR | S_ISVTX | 0777), "a", false),
         "the folder is sticky", "as the file's owner", "chmod"},
        {"root refused on a FUSE file system", EACCES, root, facts(plainFile, rootsFolder, "a", true),
         "the FUSE file system refuses it", "findmnt -T '/mnt/win/a'", ""},
        {"root refused elsewhere: no FUSE to blame", EACCES, root, facts(plainFile, rootsFolder, "a", false),
         "security module", "dmesg", "FUSE"},
        {"a folder the kernel would say nothing of", EACCES, user, facts(NodeFacts{}, NodeFacts{}, "a", false),
         "the folder is not writable for this user", "as root (sudo) or as the folder's owner", ""},
        {"a disk mounted read-only", EROFS, root, facts(plainFile, rootsFolder, "a", false),
         "the disk is mounted read-only", "mount it read-write", "chattr"},
        {"a file that came back", 0, root, facts(plainFile, rootsFolder, "a", false),
         "it came back after the deletion", "run again", "chattr"},
    };
    for (const ReasonCase& row : cases) {
        SCOPED_TRACE(row.what);
        // The mount point, the folder below it and this name make up the path in the advice. Error
        // 0 means the deletion itself succeeded but the file is there again.
        const LeftoverReason reason = reasonFileStays({row.error, row.facts, "/mnt/win", row.asker}, "acad.lsp");
        expectReason(row, reason);
    }
}

TEST(LeftoverReasons, AFolderNotReadIsExplainedByTheKernelsOwnAnswers)
{
    // The folder asked about is a/b throughout. Where the facts are given for "a", the obstacle is
    // the folder above it, and both the reason and the chmod must name that one.
    const ReasonCase cases[] = {
        {"the user's own folder of mode 000", EACCES, user, facts(NodeFacts{}, node(user, S_IFDIR), "a/b", false),
         "the folder is yours, but its mode (0000) keeps you out", "chmod u+rwx '/mnt/win/a/b', then run again",
         "root"},
        {"a folder whose parent the user may list but not enter", EACCES, user,
         facts(NodeFacts{}, node(user, S_IFDIR | 0444), "a", false),
         "the folder above it is yours, but its mode (0444)", "chmod u+rwx '/mnt/win/a',", "root"},
        {"another user's folder", EACCES, user, facts(NodeFacts{}, node(root, S_IFDIR | 0700), "a/b", false),
         "this user may not read it (the folder belongs to uid 0)", "as root (sudo) or as the folder's owner",
         "chmod"},
        {"root kept out of a FUSE mount", EACCES, root, facts(NodeFacts{}, NodeFacts{}, "a/b", true),
         "a FUSE mount closed to everyone but the user who mounted it", "allow_other", ""},
        {"root refused elsewhere: no FUSE to blame", EACCES, root, facts(NodeFacts{}, rootsFolder, "a/b", false),
         "refuses to list it, even to root", "dmesg", "FUSE"},
        {"an I/O error", EIO, root, facts(NodeFacts{}, rootsFolder, "a/b", false), "an I/O error", "check the disk", ""},
    };
    for (const ReasonCase& row : cases) {
        SCOPED_TRACE(row.what);
        const LeftoverReason reason = reasonFolderUnread({row.error, row.facts, "/mnt/win", row.asker}, "a/b");
        expectReason(row, reason);
    }
}

// What bash makes of a quoted path, byte for byte.
std::string throughBash(const TempFolder& temp, const std::string& quoted)
{
    const std::filesystem::path script = temp / "print.sh";
    // The stream is a temporary that closes at the end of this statement, so the script is fully
    // written before bash reads it. printf %s adds no line break, which allows an exact
    // comparison.
    std::ofstream(script) << "printf %s " << quoted;
    // bash is named outright because popen starts sh, which may not know the $'...' form used for
    // bytes that cannot be printed.
    FILE* shell = popen(("bash " + script.string()).c_str(), "r");
    if (shell == nullptr) return "(bash did not start)";
    std::string printed;
    char buffer[256];
    while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, shell)) printed.append(buffer, read);
    pclose(shell);
    return printed;
}

TEST(LeftoverReasons, APathInACommandIsQuotedForAShellAndSafeToPrint)
{
    const TempFolder temp;
    // Plain and Chinese names stay readable between single quotes. A single quote closes the word,
    // adds an escaped quote and opens it again. Control bytes and malformed UTF-8 switch the whole
    // word to $'...', where a line break becomes \x0a and a quote \'.
    const struct {
        const char* what;
        std::string path;
        std::string quoted;
    } cases[] = {
        {"plain", "/mnt/win/Program Files/acad.lsp", "'/mnt/win/Program Files/acad.lsp'"},
        {"Chinese", "/mnt/win/图纸/acad.lsp", "'/mnt/win/图纸/acad.lsp'"},
        {"a single quote", "/mnt/it's/acad.lsp", "'/mnt/it'\\''s/acad.lsp'"},
        {"an escape sequence", "/mnt/a\x1b[2J/acad.lsp", "$'/mnt/a\\x1b[2J/acad.lsp'"},
        {"a line break and a quote", "/mnt/a\n'b", "$'/mnt/a\\x0a\\'b'"},
        {"a name in GBK", "/mnt/\xb9\xfa", "$'/mnt/\\xb9\\xfa'"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        // The spelling is checked first, then that bash turns it back into the same bytes. Either
        // alone could pass with a wrong quoting or a wrong expectation.
        EXPECT_EQ(shellQuoted(row.path), row.quoted);
        EXPECT_EQ(throughBash(temp, row.quoted), row.path);
        // A word left bare only where every byte is one a shell takes as it is.
        EXPECT_EQ(throughBash(temp, shellWord(row.path)), row.path);
        const std::string word = shellWord(row.path);
        EXPECT_TRUE(isWellFormedUtf8(word));
        // The byte is taken as unsigned char. As a signed char, the bytes of Chinese names would
        // be negative and count as control characters.
        EXPECT_EQ(std::count_if(word.begin(), word.end(), [](unsigned char byte) { return byte < 0x20 || byte == 0x7f; }), 0);
    }
    EXPECT_EQ(shellWord("/dev/sdb2"), "/dev/sdb2");
    EXPECT_EQ(shellWord("/mnt/a b"), "'/mnt/a b'");
    // Single quotes keep the shell from putting the variable's value in place of the name.
    EXPECT_EQ(shellWord("/mnt/$HOME"), "'/mnt/$HOME'");
    // Left bare, an empty word would vanish from the command and shift the arguments after it.
    EXPECT_EQ(shellWord(""), "''");
}

} // namespace
