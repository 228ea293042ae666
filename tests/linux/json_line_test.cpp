/*
 * Checks how JSON lines are built from texts that may hold any bytes. The first test fixes what
 * counts as well-formed UTF-8. The second shows what follows from it: a well-formed path is
 * escaped in place, while another is given as Base64 under a key ending in _base64.
 */
#include "ui/terminal/json_line.h"
#include "ui/terminal/utf8.h"

#include <gtest/gtest.h>

namespace {

TEST(JsonLine, UTF8IsTellingWellFormedFromEverythingElse)
{
    struct Case {
        const char* what;
        std::string bytes;
        bool wellFormed;
    };
    // The overlong slash C0 AF carries the bits of 2F, a plain slash, in two bytes. F4 90 80 80
    // would be 110000 hex, one past the last code point.
    const Case cases[] = {
        {"ASCII", "acad.lsp", true},
        {"Chinese", "图纸/项目A", true},
        {"four bytes", "\xF0\x9F\x98\x80", true},
        {"a Latin-1 byte", "caf\xE9", false},
        {"GBK bytes", "\xB9\xA4\xD7\xF7", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"a surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"cut short", "\xE5\x9B", false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(isWellFormedUtf8(row.bytes), row.wellFormed);
    }
}

TEST(JsonLine, AnObjectEscapesItsTextsAndGivesAPathThatIsNotUTF8AsBase64)
{
    const std::string line = JsonLine()
                                 .add("event", "deleted")
                                 .addPath("path", std::string("/mnt/a\"b\\c\n\x01/acad.lsp"))
                                 .addPath("folder", std::string("/mnt/caf\xE9"))
                                 .add("count", std::int64_t{3})
                                 .addFlag("stopped", false)
                                 .addRaw("drives", "[]")
                                 .text();
    EXPECT_EQ(line, "{\"event\":\"deleted\",\"path\":\"/mnt/a\\\"b\\\\c\\n\\u0001/acad.lsp\","
                    "\"folder_base64\":\"L21udC9jYWbp\",\"count\":3,\"stopped\":false,\"drives\":[]}");
    EXPECT_EQ(base64(""), "");
    // One byte left over takes two padding signs, two bytes take one, and three need none.
    EXPECT_EQ(base64("a"), "YQ==");
    EXPECT_EQ(base64("ab"), "YWI=");
    EXPECT_EQ(base64("abc"), "YWJj");
}

} // namespace
