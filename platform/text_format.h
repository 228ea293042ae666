#pragma once
// Texts, numbers and times: every message, caption and time stamp the
// program shows is built here. A text is a byte string in the ANSI code
// page (code page 936 for the program's own literals); an empty string
// stands for the null text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// "%d": decimal digits with a leading '-' when negative.
std::string intToText(std::int32_t value);

// intToText's text, held in the object itself: a part of a text joined
// without an allocation of its own.
class IntText {
public:
    explicit IntText(std::int32_t value);
    operator std::string_view() const { return {digits_.data(), length_}; }

private:
    std::array<char, 11> digits_{};  // "-2147483648"
    std::size_t length_ = 0;
};

// "%.13g" with a three-digit exponent ("1e+013"), written without the C
// runtime's printf so that every runtime gives the same text.
std::string realToText(double value);

// Days since 1899-12-30 00:00 local time, written as 2013年1月5日14时7分9秒,
// with trailing zero fields of the time left out.
std::string dateTimeToText(double dateTime);

// The local time now, in whole seconds, as a day count.
double currentDateTime();

// Milliseconds since the system started; wraps after 2^32.
std::uint32_t uptimeMs();

// Truncates toward zero through a 64-bit integer and keeps its low 32 bits.
std::int32_t realToInt(double value);

std::string concatText(std::initializer_list<std::string_view> parts);

// Negative, zero or positive. Case-sensitive: unsigned bytes. Otherwise
// character by character in the ANSI code page, ASCII letters and
// double-byte characters taken in upper case.
int compareText(std::string_view a, std::string_view b, bool caseSensitive);

struct CalendarTime {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The day count of a calendar time, and back (rounded to the nearest second).
double dateTimeFromCalendar(const CalendarTime& time);
CalendarTime calendarFromDateTime(double dateTime);
