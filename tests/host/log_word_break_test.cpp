// Where the log box may wrap a line: after a space, around Chinese
// characters, never inside a path of Latin letters and digits, never before
// a closing mark or after an opening one, never inside a surrogate pair.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/log_word_break.h"

namespace {

using log_word_break::mayBreakBefore;
using log_word_break::wordStartLeftOf;
using log_word_break::wordStartRightOf;

// Every place in `line` where it may wrap, marked with '|' in a copy of it.
std::u16string marked(std::u16string_view line)
{
    std::u16string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (i > 0 && mayBreakBefore(line, i)) out += u'|';
        out += line[i];
    }
    return out;
}

std::string utf8(std::u16string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

struct BreakCase {
    const char16_t* line;
    const char16_t* withBreaks;
};

TEST(LogWordBreak, PlacesALineMayWrapAt)
{
    const BreakCase cases[] = {
        {u"病毒清除成功： d:\\drawing000001\\drawing000012\\acaddoc.lsp",
         u"病|毒|清|除|成|功： |d:\\drawing000001\\drawing000012\\acaddoc.lsp"},
        {u"病毒清除失败： d:\\Users\\li\\Documents\\图纸\\项目A\\acad.lsp",
         u"病|毒|清|除|失|败： |d:\\Users\\li\\Documents\\|图|纸|\\|项|目|A\\acad.lsp"},
        {u"d:\\drawing000001\\drawing000012\\acaddoc.lsp", u"d:\\drawing000001\\drawing000012\\acaddoc.lsp"},
        {u"two  spaces\there", u"two  |spaces\t|here"},
        {u"（图纸）、说明。", u"（图|纸）、|说|明。"},
        {u"a\U00020000\U00020001b", u"a|\U00020000|\U00020001b"},
        {u"", u""},
    };
    for (const BreakCase& row : cases) {
        SCOPED_TRACE(utf8(row.line));
        EXPECT_EQ(utf8(marked(row.line)), utf8(row.withBreaks));
    }
}

TEST(LogWordBreak, WordStartsToTheLeftAndRightAsTheEditControlAsksForThem)
{
    const std::u16string_view line = u"病毒清除成功： d:\\drawing000001\\acaddoc.lsp";
    const std::size_t pathStart = line.find(u'd');
    // The control asks from a guess of where the line must end and keeps
    // stepping left: inside the path it is sent back to the path's start,
    // from there into the Chinese words, and at the very start it gets 0,
    // its sign to break at the edge of the box.
    EXPECT_EQ(wordStartLeftOf(line, line.size()), pathStart);
    EXPECT_EQ(wordStartLeftOf(line, pathStart + 10), pathStart);
    EXPECT_EQ(wordStartLeftOf(line, pathStart), 5u);
    EXPECT_EQ(wordStartLeftOf(line, 2), 1u);
    EXPECT_EQ(wordStartLeftOf(line, 1), 0u);
    EXPECT_EQ(wordStartLeftOf(line, 0), 0u);
    EXPECT_EQ(wordStartLeftOf(u"d:\\drawing000001\\acaddoc.lsp", 20), 0u);
    EXPECT_EQ(wordStartLeftOf(line, line.size() + 5), pathStart) << "an index past the end is the end";

    EXPECT_EQ(wordStartRightOf(line, 0), 1u);
    EXPECT_EQ(wordStartRightOf(line, 6), pathStart);
    EXPECT_EQ(wordStartRightOf(line, pathStart), pathStart);
    EXPECT_EQ(wordStartRightOf(line, pathStart + 1), line.size());
    EXPECT_EQ(wordStartRightOf(line, line.size() + 5), line.size());
}

} // namespace
