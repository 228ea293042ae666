/*
 * Checks how paths are made fit for a terminal: printableText escapes Linux paths,
 * printableEngineText escapes the engine's backslash-separated ones, and displayWidth and
 * tailInColumns measure and shorten text by terminal columns. Tables fix the exact output for
 * chosen inputs. Two small decoders written here then turn shown text back into bytes, which
 * proves that the escaping loses nothing and that two different paths cannot look the same.
 */
#include "ui/terminal/display_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <set>
#include <string>

namespace {

// The fields bytes and shown are built from literals, which end at the first zero byte, so no row
// can hold one.
struct PrintableCase {
    const char* what;
    std::string bytes;
    std::string shown;
};

TEST(DisplayText, ControlsInvisiblesBackslashesAndBytesThatAreNoUtf8AreShownAsEscapes)
{
    // Escapes are written per byte, not per character: U+202E is three bytes in UTF-8 and is shown
    // as three \x groups. Some literals are split in two because a hex escape in C++ takes in all
    // hex digits that follow; "\x9b2J" in one piece would swallow the 2.
    const PrintableCase cases[] = {
        {"plain ASCII", "/mnt/win/acad.lsp", "/mnt/win/acad.lsp"},
        {"Chinese and emoji", "图纸 🙂", "图纸 🙂"},
        {"a name's own backslash", "back\\slash", "back\\\\slash"},
        {"a name that looks like an escape", "a\\x1b", "a\\\\x1b"},
        {"an escape sequence", "a\x1b[2Jb", "a\\x1b[2Jb"},
        {"a line break and a tab", "a\nb\tc", "a\\x0ab\\x09c"},
        {"DEL", "a\x7f", "a\\x7f"},
        {"a C1 control (CSI)", "a\xc2\x9b" "2J", "a\\xc2\\x9b2J"},
        {"right-to-left override U+202E", "gpj.\xe2\x80\xae" "exe", "gpj.\\xe2\\x80\\xaeexe"},
        {"right-to-left isolate U+2067", "a\xe2\x81\xa7", "a\\xe2\\x81\\xa7"},
        {"zero width space U+200B", "ac\xe2\x80\x8b" "ad", "ac\\xe2\\x80\\x8bad"},
        {"zero width joiner U+200D", "a\xe2\x80\x8d", "a\\xe2\\x80\\x8d"},
        {"byte order mark U+FEFF", "\xef\xbb\xbf" "acad.lsp", "\\xef\\xbb\\xbfacad.lsp"},
        {"Arabic letter mark U+061C", "\xd8\x9c", "\\xd8\\x9c"},
        {"line separator U+2028", "a\xe2\x80\xa8" "b", "a\\xe2\\x80\\xa8b"},
        {"soft hyphen U+00AD", "ac\xc2\xad" "ad", "ac\\xc2\\xadad"},
        {"a tag character U+E0041", "\xf3\xa0\x81\x81", "\\xf3\\xa0\\x81\\x81"},
        {"a name in GBK", "\xb9\xfa.lsp", "\\xb9\\xfa.lsp"},
        {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"a character cut short at the end", "ab\xe5\x9b", "ab\\xe5\\x9b"},
    };
    for (const PrintableCase& row : cases) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(printableText(row.bytes), row.shown);
    }
}

TEST(DisplayText, TheEnginesTextKeepsItsSeparatorsAndEscapesBytesWithTwoBackslashes)
{
    // In the engine's text a backslash separates names and a name's own
    // backslash is a slash.
    const PrintableCase cases[] = {
        {"a plain path", "d:\\Users\\li\\acad.lsp", "d:\\Users\\li\\acad.lsp"},
        {"a name's own backslash", "d:\\back/slash\\acad.mnl", "d:\\back/slash\\acad.mnl"},
        {"an escape character", "d:\\x\x1by\\acad.lsp", "d:\\x\\\\x1by\\acad.lsp"},
        {"a name starting with an escaped byte", "d:\\\x1b\\acad.lsp", "d:\\\\\\x1b\\acad.lsp"},
        {"a name that looks like an escape", "d:\\x\\x1by\\acad.lsp", "d:\\x\\x1by\\acad.lsp"},
        {"right-to-left override", "d:\\\xe2\x80\xae\\acad.lsp", "d:\\\\\\xe2\\\\x80\\\\xae\\acad.lsp"},
    };
    for (const PrintableCase& row : cases) {
        SCOPED_TRACE(row.what);
        // A separator directly before an escaped byte gives three backslashes in a row, one for
        // the separator and two that open the escape. A folder really named "x1by" keeps the
        // single backslash of its separator, which is how the two stay apart.
        EXPECT_EQ(printableEngineText(row.bytes), row.shown);
    }
}

// The reading docs/linux.md gives of a shown path: \\ is a backslash, \xNN
// one byte, nothing else follows a backslash.
std::optional<std::string> unescapedPath(std::string_view shown)
{
    std::string bytes;
    for (std::size_t at = 0; at < shown.size(); ++at) {
        if (shown[at] != '\\') {
            bytes += shown[at];
            continue;
        }
        // The pair has to be tried before the hex form: two backslashes followed by "x41" mean one
        // backslash and the plain text x41, not the letter A. A single backslash at the very end
        // matches neither form and is refused.
        if (shown.substr(at, 2) == "\\\\") {
            bytes += '\\';
            ++at;
        } else if (at + 3 < shown.size() && shown[at + 1] == 'x' && std::isxdigit(shown[at + 2]) &&
                   std::isxdigit(shown[at + 3])) {
            // The condition has made sure that both digits exist. The index moves by three here
            // and by one more in the loop, past the four characters of the escape.
            bytes += static_cast<char>(std::stoi(std::string(shown.substr(at + 2, 2)), nullptr, 16));
            at += 3;
        } else {
            // An empty optional equals no path, so output that breaks the rules fails the
            // comparison in the test.
            return std::nullopt;
        }
    }
    return bytes;
}

// The engine's reading: \\xNN one byte, \ a separator, / a name's own backslash.
std::optional<std::string> unescapedEngineText(std::string_view shown)
{
    std::string bytes;
    for (std::size_t at = 0; at < shown.size(); ++at) {
        // Three backslashes before "x1b" are read correctly because the first position sees three
        // backslashes, not two and an x, and is copied as a separator; the escape is recognised
        // one position later.
        if (shown.substr(at, 3) == "\\\\x" && at + 4 < shown.size() && std::isxdigit(shown[at + 3]) &&
            std::isxdigit(shown[at + 4])) {
            bytes += static_cast<char>(std::stoi(std::string(shown.substr(at + 3, 2)), nullptr, 16));
            at += 4;
        } else {
            // Whatever is not a full escape is copied, so this reader, unlike the one above,
            // refuses nothing.
            bytes += shown[at];
        }
    }
    return bytes;
}

TEST(DisplayText, EveryShownPathStandsForExactlyOnePath)
{
    // Pairs that once printed alike, and names built to look like escapes.
    const std::string paths[] = {
        "x\x1by/acad.lsp", "x/x1by/acad.lsp", "x\\x1by/acad.lsp", "a\\x1b", "a\x1b", "a\\\x1b", "a\\\\",
        "a\\", "\\", "\\\\x41", "\\A", "\xe2\x80\xae" "abc", "\\xe2\\x80\\xae" "abc", "gbk-\xb9\xfa", "line\nbreak",
        "照片 🙂\\", "\x80\xff\\x",
    };
    std::set<std::string> shownOnce;
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const std::string shown = printableText(path);
        // The insertion reports false when the same text was already shown for an earlier path in
        // the list.
        EXPECT_TRUE(shownOnce.insert(shown).second) << "shown as another path is: " << shown;
        // Decoding must give back the original bytes, so an escape that is unique but misleading
        // fails as well.
        EXPECT_EQ(unescapedPath(shown), path);
    }
    // The same in the engine's text, whose names never hold a slash.
    std::set<std::string> engineShownOnce;
    // The first three differ only in what stands between x and "x1by" or its byte: a raw escape
    // byte, a separator, and a name's own backslash written as a slash.
    for (const std::string_view engineText : {"d:\\x\x1by\\acad.lsp", "d:\\x\\x1by\\acad.lsp", "d:\\x/x1by\\acad.lsp",
                                          "d:\\\x1b\\acad.lsp", "d:\\/x1b\\acad.lsp", "d:\\x\\\x1b"}) {
        SCOPED_TRACE(engineText);
        const std::string shown = printableEngineText(engineText);
        EXPECT_TRUE(engineShownOnce.insert(shown).second) << "shown as another path is: " << shown;
        EXPECT_EQ(unescapedEngineText(shown), engineText);
    }
}

// The columns are terminal cells, neither bytes nor characters.
struct WidthCase {
    const char* what;
    std::string text;
    std::size_t columns;
};

TEST(DisplayText, ColumnsAreTheTerminalsForWideAndEmojiCharacters)
{
    // In the second row six wide characters take 12 columns, the digits 2 and the last character
    // 2, which makes 16. A combining accent adds nothing to its letter, and the second jamo
    // nothing to the first.
    const WidthCase cases[] = {
        {"ASCII", "acad.lsp", 8},
        {"Chinese with fullwidth punctuation", "扫描文件数：12个", 16},
        {"Hangul and an emoji", "한국🙂", 6},
        {"a combining accent", "e\xcc\x81", 1},
        {"rockets (U+1F680)", "🚀🚀🚀", 6},
        {"a flying saucer (U+1F6F8)", "🛸", 2},
        {"a watch (U+231A, emoji presentation)", "⌚", 2},
        {"a melting face (U+1FAE0)", "🫠", 2},
        {"a nazar amulet (U+1F9FF)", "🧿", 2},
        {"fullwidth A", "Ａ", 2},
        {"halfwidth katakana", "ｱ", 1},
        {"a CJK extension B ideograph", "\xf0\xa0\x80\x80", 2},
        {"Hangul jamo that join the syllable", "\xe1\x84\x80\xe1\x85\xa1", 2},
        {"an arrow drawn as text (U+2194)", "↔", 1},
    };
    for (const WidthCase& row : cases) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(displayWidth(row.text), row.columns);
    }
    std::string sixtyRockets;
    for (int rocket = 0; rocket < 60; ++rocket) sixtyRockets += "🚀";
    // Sixty rockets need 120 columns. The ellipsis takes 1 and 39 rockets take 78, which fills the
    // 79 exactly.
    EXPECT_EQ(displayWidth(tailInColumns(sixtyRockets, 79)), 79u);
}

TEST(DisplayText, ATextTooWideKeepsItsEndAndNeverSplitsACharacter)
{
    EXPECT_EQ(tailInColumns("d:\\short\\", 20), "d:\\short\\");
    // The ellipsis counts towards the limit: one column for it leaves five for "cdef\".
    EXPECT_EQ(tailInColumns("d:\\abcdef\\", 6), "…cdef\\");
    // A wide character that would not fit whole is left out, and its
    // column stays free.
    EXPECT_EQ(tailInColumns("d:\\图纸\\项目A\\", 8), "…\\项目A\\");
    // The kept end with its ellipsis is 8 columns wide. The next character needs two more, so a
    // limit of 9 gives the same text as 8, and only 10 lets it in.
    EXPECT_EQ(tailInColumns("d:\\图纸\\项目A\\", 9), "…\\项目A\\");
    EXPECT_EQ(tailInColumns("d:\\图纸\\项目A\\", 10), "…纸\\项目A\\");
    // With no columns at all even the ellipsis is dropped.
    EXPECT_EQ(tailInColumns("图纸", 0), "");
}

} // namespace
