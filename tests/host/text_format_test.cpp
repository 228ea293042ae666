/*
 * Holds the text helpers to exact results: numbers and dates to text, reals to integers, and the
 * joining and comparing of strings. Most tests run a table of inputs and expected results. Real
 * numbers are also compared with the host C library over many values. The date tests build their
 * inputs with dateTimeFromCalendar, so a fault there shows up in them too. Only the clock test
 * sets state on the fake platform, and it resets that state itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include "platform/text_format.h"
#include "tests/host/fake_platform.h"

namespace {

TEST(IntToText, WritesPlainDecimal)
{
    // The smallest value has no positive counterpart in 32 bits, so a conversion that negates
    // first would overflow. It is spelled as a difference because 2147483648 does not fit an int.
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "0"}, {7, "7"}, {-7, "-7"}, {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(intToText(value), text) << value;
}

TEST(RealToText, FollowsTheThirteenDigitGeneralForm)
{
    // Thirteen significant digits, trailing zeros dropped, and an exponent once it is below -4 or
    // at least 13. The choice is made after rounding: 99999999999999 has fourteen nines and
    // becomes 1e+014, while 99999999999994 loses its final 4 and keeps thirteen nines. Likewise
    // 9.9999999999999e-5 rounds up to 1e-4, which is back in the plain range.
    const std::pair<double, const char*> cases[] = {
        {3.0, "3"},
        {0.0, "0"},
        {-0.0, "-0"},
        {4294967294.0, "4294967294"},
        {0.5, "0.5"},
        {2.0 / 3.0, "0.6666666666667"},
        {-2.0 / 3.0, "-0.6666666666667"},
        {1e13, "1e+013"},
        {9999999999999.0, "9999999999999"},
        {99999999999999.0, "1e+014"},
        {99999999999994.0, "9.999999999999e+013"},
        {0.00001, "1e-005"},
        {0.0001, "0.0001"},
        {0.000123456, "0.000123456"},
        {1.5e-300, "1.5e-300"},
        {1.7976931348623157e308, "1.797693134862e+308"},
        {123456.789, "123456.789"},
        {0.1 + 0.2, "0.3"},
        {1e100, "1e+100"},
        {5e-324, "4.940656458412e-324"},
        // Rounding carries into a new digit and moves the exponent.
        {9.999999999999e-5, "9.999999999999e-005"},
        {9.9999999999999e-5, "0.0001"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(realToText(value), text) << value;
}

// The host C library's "%.13g" writes at least two exponent digits where
// ours always writes three; otherwise the two must agree everywhere.
std::string hostGeneralForm(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.13g", value);
    std::string text = buffer;
    const std::size_t exponentAt = text.find('e');
    // Four characters from the 'e' on are the letter, the sign and two digits: "1e+13" becomes
    // "1e+013". An exponent of three digits makes five and is left alone.
    if (exponentAt != std::string::npos && text.size() - exponentAt == 4) text.insert(exponentAt + 2, "0");
    return text;
}

TEST(RealToText, AgreesWithTheCLibraryOnManyValues)
{
    // A fixed seed, so that a failing value comes up again on the next run.
    std::mt19937_64 random(20261217);
    std::uniform_int_distribution<std::uint64_t> anyBits;
    std::uniform_real_distribution<double> exponent(-30.0, 30.0);
    for (int i = 0; i < 20000; ++i) {
        double value = 0;
        // Even rounds take raw bit patterns, which reach the extremes of the range but seldom give
        // everyday sizes. Odd rounds fill that gap with magnitudes from 1e-30 to 1e30, where the
        // plain and exponent forms meet, in alternating signs.
        if (i % 2 == 0) {
            const std::uint64_t bits = anyBits(random);
            std::memcpy(&value, &bits, sizeof value);
            // Random bits can form an infinity or a NaN, which this comparison leaves out.
            if (!std::isfinite(value)) continue;
        } else {
            value = std::pow(10.0, exponent(random)) * (i % 4 == 1 ? 1 : -1);
        }
        // ASSERT ends the test at the first mismatch, and the hexadecimal form shows the exact
        // value.
        ASSERT_EQ(realToText(value), hostGeneralForm(value)) << std::hexfloat << value;
    }
    // At most ten digits, so thirteen show them exactly. The last step stays below 2^32, so the
    // counter cannot wrap and loop for ever.
    for (std::uint32_t whole = 0; whole < 4000000000u; whole += 999983u)
        ASSERT_EQ(realToText(whole), std::to_string(whole));
}

TEST(RealToInt, TruncatesTowardZero)
{
    // 4294967295 has all of its low 32 bits set and so reads as -1; 4294967301 is 2^32 + 5 and
    // leaves 5. A NaN and 1e300 fit no 64-bit integer and must give 0.
    const std::pair<double, std::int32_t> cases[] = {
        {59.999, 59}, {-2.999, -2}, {-0.5, 0}, {0.999, 0}, {2147483647.9, 2147483647},
        // Through a 64-bit integer, keeping its low 32 bits.
        {4294967295.0, -1}, {4294967296.0 + 5.0, 5}, {std::nan(""), 0}, {1e300, 0}};
    for (const auto& [value, result] : cases) EXPECT_EQ(realToInt(value), result) << value;
}

double dateTime(int year, int month, int day, int hour, int minute, int second)
{
    return dateTimeFromCalendar({year, month, day, hour, minute, second});
}

TEST(DateTimeToText, LeavesOutTrailingZeroFields)
{
    // The value counts days from 30 December 1899, with the time of day as its fraction. A zero
    // field is dropped only if all smaller ones are zero too, hence 14时0分9秒. For -1.25 the day is
    // -1, 29 December, and the fraction 0.25 adds six hours forward. Values beyond the years 100
    // to 9999 are held at the first or last day.
    const std::pair<double, const char*> cases[] = {
        {dateTime(2013, 1, 5, 14, 7, 9), "2013年1月5日14时7分9秒"},
        {dateTime(2013, 1, 5, 14, 7, 0), "2013年1月5日14时7分"},
        {dateTime(2013, 1, 5, 14, 0, 0), "2013年1月5日14时"},
        {dateTime(2013, 1, 5, 14, 0, 9), "2013年1月5日14时0分9秒"},
        {dateTime(2013, 1, 5, 0, 7, 0), "2013年1月5日0时7分"},
        {dateTime(2013, 1, 5, 0, 0, 0), "2013年1月5日"},
        {dateTime(2026, 12, 31, 23, 59, 59), "2026年12月31日23时59分59秒"},
        {dateTime(2000, 2, 29, 12, 0, 0), "2000年2月29日12时"},
        {0.0, "1899年12月30日"},
        {1.5, "1899年12月31日12时"},
        // Before the origin the time of day still counts forward.
        {-1.25, "1899年12月29日6时"},
        {-657434.0, "100年1月1日"},
        {-1e9, "100年1月1日"},
        {2958465.0, "9999年12月31日"},
        {1e9, "9999年12月31日"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(dateTimeToText(value), text) << value;
}

TEST(DateTimeToText, RoundsToTheNearestSecond)
{
    // One second as a fraction of a day, the unit of the value.
    const double second = 1.0 / 86400.0;
    const double noon = dateTime(2013, 1, 5, 12, 0, 0);
    EXPECT_EQ(dateTimeToText(noon + 0.49 * second), "2013年1月5日12时");
    EXPECT_EQ(dateTimeToText(noon + 0.51 * second), "2013年1月5日12时0分1秒");
    // Rounding has to come before the split into fields; cutting off the fraction would give
    // 11时59分59秒.
    EXPECT_EQ(dateTimeToText(noon - 0.49 * second), "2013年1月5日12时");
    // Rounding up across midnight moves the date.
    EXPECT_EQ(dateTimeToText(dateTime(2013, 1, 5, 0, 0, 0) - 0.4 * second), "2013年1月5日");
    // 59.6 seconds round to 60, which carries through minute and hour into the next day, and the
    // zero time is then left out.
    EXPECT_EQ(dateTimeToText(dateTime(2013, 1, 5, 23, 59, 59) + 0.6 * second), "2013年1月6日");
}

TEST(CurrentDateTime, GivesBackTheFieldsReadFromTheLocalClock)
{
    fake::reset();
    // The last sample lies before the origin, so its value is negative: -1 for the day and 6.5 /
    // 24 for the time must come back as 6:30 on the 29th.
    const CalendarTime samples[] = {{2013, 1, 5, 14, 7, 9}, {1970, 1, 1, 0, 0, 0}, {2037, 12, 31, 23, 59, 59},
                                    {2024, 2, 29, 0, 0, 1}, {1899, 12, 29, 6, 30, 0}};
    for (const CalendarTime& sample : samples) {
        fake::setLocalTime(sample);
        const CalendarTime read = calendarFromDateTime(currentDateTime());
        EXPECT_EQ(std::tie(read.year, read.month, read.day, read.hour, read.minute, read.second),
                  std::tie(sample.year, sample.month, sample.day, sample.hour, sample.minute, sample.second))
            << sample.year << "-" << sample.month << "-" << sample.day;
    }
}

TEST(ConcatText, JoinsInOrderAndNeverGivesNull)
{
    EXPECT_EQ(concatText({"a", "", "bc", "中文"}), "abc中文");
    // A default string_view has a null data pointer and length 0; joining must accept it like an
    // empty text.
    const std::string joined = concatText({std::string_view{}, std::string_view{}});
    EXPECT_EQ(joined, "");
    EXPECT_NE(joined.c_str(), nullptr);
}

TEST(CompareText, CaseSensitiveComparesUnsignedBytes)
{
    EXPECT_EQ(compareText("acad.exe", "acad.exe", true), 0);
    EXPECT_NE(compareText("acad.exe", "ACAD.EXE", true), 0);
    EXPECT_EQ(compareText(std::string_view{}, "", true), 0);
    // When one text is the beginning of the other, the shorter is smaller. With case respected the
    // results are exactly -1 and 1; the tests that ignore case look only at the sign.
    EXPECT_EQ(compareText(".", "..", true), -1);
    EXPECT_EQ(compareText("..", ".", true), 1);
    // A byte above 0x7F is larger, not negative.
    EXPECT_EQ(compareText("\x80", "a", true), 1);
}

TEST(CompareText, IgnoringCaseFoldsAsciiAndDoubleByteCharacters)
{
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"acad.exe", "ACAD.EXE", true},
        {"Acad.Exe", "aCAD.eXE", true},
        {"acad", "acad.exe", false},
        {"", "", true},
        {"扫描", "扫描", true},
        {"扫描", "停止", false},
        {"ａｃａｄ", "ＡＣＡＤ", true},      // full-width letters
        {"αβγ", "ΑΒΓ", true},             // Greek
        {"ａ", "a", false},               // full-width is not ASCII
        // The trail byte of a double-byte character is not folded as ASCII:
        // 0xB0 0x61 and 0xB0 0x41 are two different characters.
        {"\xB0\x61", "\xB0\x41", false},
    };
    for (const Case& c : cases) {
        // Both orders are tried, since folding must treat the two sides alike.
        EXPECT_EQ(compareText(c.a, c.b, false) == 0, c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(compareText(c.b, c.a, false) == 0, c.equal) << c.b << " / " << c.a;
    }
    EXPECT_EQ(compareText(std::string_view{}, "", false), 0);
    EXPECT_LT(compareText("acad", "acad.exe", false), 0);
    // As bytes 'B' (0x42) is below 'a' (0x61), so only a comparison of the folded letters puts it
    // after.
    EXPECT_GT(compareText("B", "a", false), 0);
}

// Even a text compared with itself gives a nonzero result here, so a caller ignoring case cannot
// take identical bytes as a guarantee of 0.
TEST(CompareText, AnUnfoldableCharacterNeverComparesEqual)
{
    // 0x81 0x30 is no character of the code page.
    EXPECT_NE(compareText("\x81\x30", "\x81\x30", false), 0);
}

} // namespace
