#include "platform/linux/display_text.h"

#include <gtest/gtest.h>

namespace {

struct PrintableCase {
    const char* what;
    std::string bytes;
    std::string shown;
};

TEST(DisplayText, ControlsAndBytesThatAreNoUtf8AreShownAsEscapes)
{
    const PrintableCase cases[] = {
        {"plain ASCII", "d:\\acad.lsp", "d:\\acad.lsp"},
        {"Chinese and emoji", "图纸 🙂", "图纸 🙂"},
        {"an escape sequence", "a\x1b[2Jb", "a\\x1b[2Jb"},
        {"a line break and a tab", "a\nb\tc", "a\\x0ab\\x09c"},
        {"DEL", "a\x7f", "a\\x7f"},
        {"a C1 control (CSI)", "a\xc2\x9b" "2J", "a\\xc2\\x9b2J"},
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

TEST(DisplayText, WideCharactersTakeTwoColumns)
{
    EXPECT_EQ(displayWidth("acad.lsp"), 8u);
    EXPECT_EQ(displayWidth("扫描文件数：12个"), 16u);
    EXPECT_EQ(displayWidth("한국🙂"), 6u);
    EXPECT_EQ(displayWidth("e\xcc\x81"), 1u);  // e and a combining acute accent
}

TEST(DisplayText, ATextTooWideKeepsItsEndAndNeverSplitsACharacter)
{
    EXPECT_EQ(tailInColumns("d:\\short\\", 20), "d:\\short\\");
    EXPECT_EQ(tailInColumns("d:\\abcdef\\", 6), "…cdef\\");
    // A wide character that would not fit whole is left out, and its
    // column stays free.
    EXPECT_EQ(tailInColumns("d:\\图纸\\项目A\\", 8), "…\\项目A\\");
    EXPECT_EQ(tailInColumns("d:\\图纸\\项目A\\", 9), "…\\项目A\\");
    EXPECT_EQ(tailInColumns("d:\\图纸\\项目A\\", 10), "…纸\\项目A\\");
    EXPECT_EQ(tailInColumns("图纸", 0), "");
}

} // namespace
