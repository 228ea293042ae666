// The text operations where they meet the system: the C runtime's own
// "%.13g", the code page's double-byte characters and its conversion to UTF-16,
// and the local clock.

#include <gtest/gtest.h>

#include <windows.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/text_format.h"
#include "platform/win/wide_text.h"

namespace {

// msvcrt's own _snprintf: MinGW sends the ISO printf names to its own
// implementation, whose exponent has two digits, not msvcrt's three.
std::string runtimeText(double value)
{
    using Snprintf = int(__cdecl*)(char*, size_t, const char*, ...);
    // Looked up once, at the first call; GetModuleHandleA finds only a module that is already
    // loaded.
    static const auto msvcrtSnprintf = reinterpret_cast<Snprintf>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA("msvcrt.dll"), "_snprintf")));
    char text[64] = {};
    // _snprintf writes no ending zero when the text fills the space it is given, so the last byte
    // of the zeroed array is held back.
    msvcrtSnprintf(text, sizeof text - 1, "%.13g", value);
    return text;
}

// "%.13g" keeps 13 significant digits and turns to an exponent when the decimal exponent is below
// -4 or at least 13. The fixed values stand on both sides of these borders: 1e12 is written in
// full and 1e13 is not; 9999999999999.4 rounds to 13 nines, while 9999999999999.6 rounds up to
// 1e+013.
TEST(RealToText, AgreesWithTheRuntimesFormatting)
{
    ASSERT_EQ(runtimeText(1e13), "1e+013") << "not msvcrt's formatting";
    std::vector<double> values = {
        0.0, 3.0, 0.5, 2.0 / 3.0, 1e13, 1e-5, 1e-4, 0.0001234, 4294967294.0, 4294967295.0,
        9999999999999.0, 9999999999999.4, 9999999999999.6, 123456789012.5, 1e-300, 1e300,
        DBL_MAX, DBL_MIN, std::numeric_limits<double>::denorm_min(), 1.5e-7, 12345.678,
        -1.0, -0.5, -1e13, -2.0 / 3.0, 2147483647.0, -2147483648.0, 100.0, 1e12, 1e14};
    // The fixed seed repeats the same values at each run of the same build, so a failure can be
    // reproduced.
    std::mt19937_64 random(20130105);
    std::uniform_int_distribution<std::uint32_t> counts;
    std::uniform_real_distribution<double> mantissas(1.0, 10.0);
    std::uniform_int_distribution<int> exponents(-20, 20);
    for (int index = 0; index < 300; ++index) {
        // The sum of two 32-bit counts is a whole number up to 8589934590, so many of these lie
        // beyond the 32-bit range.
        values.push_back(static_cast<double>(counts(random)) + static_cast<double>(counts(random)));
        values.push_back(mantissas(random) * std::pow(10.0, exponents(random)));
        double bits;
        // Any 64 random bits read as a double reach exponents that the distributions above do not;
        // infinities, NaNs and zeros are left out.
        const std::uint64_t pattern = random();
        std::memcpy(&bits, &pattern, sizeof bits);
        if (std::isfinite(bits) && bits != 0.0) values.push_back(bits);
    }
    for (const double value : values)
        EXPECT_EQ(realToText(value), runtimeText(value)) << "value with bits " << std::hexfloat
                                                         << value;
}

// The lead bytes of code page 936 run from 0x81 to 0xFE; both ends are tested, and so are their
// neighbours 0x80 and 0xFF.
TEST(CodePage, LeadBytesOfCodePage936)
{
    ASSERT_EQ(GetACP(), 936u) << "the tests run with code page 936";
    for (const unsigned char lead : {0x81, 0xA3, 0xB2, 0xFE}) EXPECT_TRUE(isLeadByte(lead)) << +lead;
    for (const unsigned char single : {0x00, 0x41, 0x7F, 0x80, 0xFF})
        EXPECT_FALSE(isLeadByte(single)) << +single;
}

// The result carries the lead byte in its high half and the trail byte in its low half: 0xA3, 0xE1
// gives 0xA3C1. In the last row the trail byte equals ASCII 'a'; upper-casing it by itself would
// give 0x8141, a different character.
TEST(CodePage, DoubleByteUpperCase)
{
    const struct {
        const char* label;
        unsigned char lead;
        unsigned char trail;
        std::uint16_t upper;
    } rows[] = {
        {"full-width a", 0xA3, 0xE1, 0xA3C1},
        {"full-width A stays", 0xA3, 0xC1, 0xA3C1},
        {"Greek alpha", 0xA6, 0xC1, 0xA6A1},
        {"Cyrillic a", 0xA7, 0xD1, 0xA7A1},
        {"ideograph stays", 0xB2, 0xA1, 0xB2A1},
        {"trail byte 'a' is no letter", 0x81, 0x61, 0x8161},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(upperCaseDoubleByte(row.lead, row.trail), std::optional<std::uint16_t>(row.upper));
    }
}

// The row with a zero byte gives its lengths, since a literal alone would end at the zero: 4 bytes
// are 'a', the zero and the two bytes of the Chinese character in code page 936, which become 3
// UTF-16 units.
TEST(WideText, IsTheSameTextInUtf16)
{
    const struct {
        const char* label;
        std::string text;
        std::wstring wide;
    } rows[] = {
        {"nothing", "", L""},
        {"an address", "http://example.com/", L"http://example.com/"},
        {"Chinese", "感谢您的使用！最后更新：2026年12月17日", L"感谢您的使用！最后更新：2026年12月17日"},
        {"a path with Chinese", "d:\\图纸\\项目A\\acaddoc.lsp", L"d:\\图纸\\项目A\\acaddoc.lsp"},
        {"a zero byte inside", std::string("a\0病", 4), std::wstring(L"a\0病", 3)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(wideText(row.text), row.wide);
    }
}

TEST(CompareText, DoubleByteTextIgnoringCase)
{
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } rows[] = {
        {"ａｃａｄ.exe", "ＡＣＡＤ.EXE", true},
        {"αβγ", "ΑΒΓ", true},
        {"病毒清除", "病毒清除", true},
        {"病毒", "病霉", false},
        {"丄", "乤", false}, // trail bytes 'A' and 'a'
        {"ａ", "a", false},  // full-width and ASCII letters differ
        {"acad病.exe", "ACAD病.EXE", true},
        {"病", "病毒", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.a) + " / " + row.b);
        // Only equality is checked, in both argument orders; the sign of an unequal result is left
        // open.
        EXPECT_EQ(compareText(row.a, row.b, false) == 0, row.equal);
        EXPECT_EQ(compareText(row.b, row.a, false) == 0, row.equal);
        EXPECT_EQ(compareText(row.a, row.b, true) == 0, std::strcmp(row.a, row.b) == 0);
    }
}

// Milliseconds are left out, as they may differ between two reads within the same second.
bool sameSecond(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

// The tested read lies between two reads of the system clock. When both show the same second, it
// must show that second too.
TEST(CurrentDateTime, GivesBackTheLocalClocksFields)
{
    // A second may tick between the reads; then read again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        SYSTEMTIME before;
        GetLocalTime(&before);
        const double now = currentDateTime();
        SYSTEMTIME after;
        GetLocalTime(&after);
        if (!sameSecond(before, after)) continue;

        const CalendarTime fields = calendarFromDateTime(now);
        EXPECT_EQ(fields.year, before.wYear);
        EXPECT_EQ(fields.month, before.wMonth);
        EXPECT_EQ(fields.day, before.wDay);
        EXPECT_EQ(fields.hour, before.wHour);
        EXPECT_EQ(fields.minute, before.wMinute);
        EXPECT_EQ(fields.second, before.wSecond);
        const std::string date = std::to_string(before.wYear) + "年" +
                                 std::to_string(before.wMonth) + "月" +
                                 std::to_string(before.wDay) + "日";
        // Only the leading date is compared, with month and day unpadded; what follows it is not
        // checked here.
        EXPECT_EQ(dateTimeToText(now).substr(0, date.size()), date);
        return;
    }
    // Reached only when the second changed during each of the five attempts.
    FAIL() << "the clock never held still for one read";
}

// The value is bracketed by two reads of the system's counter; equality is allowed because the
// counter often stands still between calls.
TEST(Uptime, IsTheSystemTickCount)
{
    const DWORD before = GetTickCount();
    const std::uint32_t uptime = uptimeMs();
    const DWORD after = GetTickCount();
    EXPECT_LE(before, uptime);
    EXPECT_LE(uptime, after);
}

} // namespace
