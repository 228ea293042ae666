/*
 * Turns numbers and times into text, and joins and compares texts. Times pass through a day count:
 * currentDateTime packs the local calendar time into one, and dateTimeToText unpacks it with
 * calendarFromDateTime before joining the fields. Both directions rest on daysFromCivil and
 * civilFromDays, which must stay exact inverses.
 */
#include "platform/text_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/code_page.h"
#include "platform/system_clock.h"

namespace {

// Day 0 of the date-time values, 1899-12-30, counted from 1970-01-01.
constexpr long long dateTimeOriginDays = -25569;
constexpr double firstAcceptedDay = -657434.0;   // 100-01-01
constexpr double lastAcceptedDay = 2958465.0;    // 9999-12-31
constexpr double secondsPerDay = 86400.0;

// Civil calendar to days since 1970-01-01 and back (proleptic Gregorian).
long long daysFromCivil(long long year, unsigned month, unsigned day)
{
    // The year is taken to start in March, so a leap day falls at its end and shifts no later
    // month.
    year -= month <= 2;
    // Rounds down for negative years too: -1 belongs to era -1, not 0.
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    // The fraction yields the days before a month counted from March: April (1) gives 155 / 5 =
    // 31, May (2) gives 308 / 5 = 61.
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 400 years have 146097 days, and 719468 moves day 0 from 0000-03-01 to 1970-01-01.
    return era * 146097 + static_cast<long long>(dayOfEra) - 719468;
}

void civilFromDays(long long days, CalendarTime& time)
{
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    // Takes the leap days out before dividing by 365. The last term matters on the era's final day
    // alone: 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    time.day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    time.month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // Needs the month set just above: January and February belong to the next civil year.
    time.year = static_cast<int>(static_cast<long long>(yearOfEra) + era * 400 + (time.month <= 2));
}

std::string exponentText(int exponent)
{
    std::string text = exponent < 0 ? "e-" : "e+";
    const std::string digits = std::to_string(std::abs(exponent));
    // Pads to three digits: 13 gives "e+013", while 308 stays as it is.
    text.append(digits.size() < 3 ? 3 - digits.size() : 0, '0');
    return text + digits;
}

void dropTrailingFractionZeros(std::string& number)
{
    // Without a point the zeros belong to the value: "100" must not become "1".
    if (number.find('.') == std::string::npos) return;
    number.erase(number.find_last_not_of('0') + 1);
    if (number.back() == '.') number.pop_back();
}

// One character of a text in the ANSI code page, taken in upper case for
// the comparison that ignores letter case; nothing when it cannot be folded.
std::optional<unsigned> foldedCharacter(std::string_view text, std::size_t& at)
{
    const auto lead = static_cast<unsigned char>(text[at++]);
    // A lead byte at the very end of the text has no trail byte and counts as a single character.
    if (isLeadByte(lead) && at < text.size()) {
        const auto trail = static_cast<unsigned char>(text[at++]);
        const std::optional<std::uint16_t> upper = upperCaseDoubleByte(lead, trail);
        // `at` is already past both bytes here, so the caller can cut out the whole character and
        // compare its bytes.
        if (!upper) return std::nullopt;
        return *upper;
    }
    if (lead >= 'a' && lead <= 'z') return lead - 'a' + 'A';
    return lead;
}

int compareIgnoringCase(std::string_view a, std::string_view b)
{
    std::size_t atA = 0;
    std::size_t atB = 0;
    while (atA < a.size() && atB < b.size()) {
        const std::size_t startA = atA;
        const std::size_t startB = atB;
        const std::optional<unsigned> charA = foldedCharacter(a, atA);
        const std::optional<unsigned> charB = foldedCharacter(b, atB);
        if (!charA || !charB) {
            // An unfoldable character never compares equal; order by bytes.
            const int byBytes = a.substr(startA, atA - startA).compare(b.substr(startB, atB - startB));
            return byBytes < 0 ? -1 : 1;
        }
        if (*charA != *charB) return *charA < *charB ? -1 : 1;
    }
    // All characters so far were equal, so the longer text is the greater: "abc" comes after "AB".
    if (atA < a.size()) return 1;
    if (atB < b.size()) return -1;
    return 0;
}

int compareBytes(std::string_view a, std::string_view b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        // char may be signed; without the cast, bytes from 0x80 up could sort before ASCII.
        const auto byteA = static_cast<unsigned char>(a[i]);
        const auto byteB = static_cast<unsigned char>(b[i]);
        if (byteA != byteB) return byteA < byteB ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

} // namespace

IntText::IntText(std::int32_t value)
{
    // Eleven characters hold even the lowest value, so to_chars cannot run out of room. It writes
    // no terminator, hence the stored length.
    length_ = static_cast<std::size_t>(std::to_chars(digits_.data(), digits_.data() + digits_.size(), value).ptr -
                                       digits_.data());
}

std::string intToText(std::int32_t value)
{
    return std::string(IntText(value));
}

std::string realToText(double value)
{
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";

    // signbit also sees the sign of negative zero, which comes out as "-0".
    const std::string sign = std::signbit(value) ? "-" : "";
    // Thirteen significant digits, correctly rounded: d.dddddddddddde±x.
    char buffer[40];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, 12);
    const std::string scientific(buffer, result.ptr);
    const std::size_t exponentAt = scientific.find('e');
    const int exponent = std::atoi(scientific.c_str() + exponentAt + 1);
    const std::string digits = scientific.substr(0, 1) + scientific.substr(2, exponentAt - 2);

    std::string number;
    // The exponent is the one after rounding: 9999999999999.9 rounds to 1.000000000000e+13 and is
    // written "1e+013".
    if (exponent < -4 || exponent >= 13) {
        number = digits.substr(0, 1) + "." + digits.substr(1);
        dropTrailingFractionZeros(number);
        return sign + number + exponentText(exponent);
    }
    if (exponent >= 0) {
        const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
        // For 123.5 the exponent is 2, so three digits go before the point: "123.5000000000",
        // trimmed below to "123.5".
        number = digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
    } else {
        // For 0.05 the exponent is -2, so one zero goes between the point and the digits.
        number = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    dropTrailingFractionZeros(number);
    return sign + number;
}

double dateTimeFromCalendar(const CalendarTime& time)
{
    const long long days = daysFromCivil(time.year, static_cast<unsigned>(time.month),
                                         static_cast<unsigned>(time.day)) - dateTimeOriginDays;
    const double dayFraction = (time.hour * 3600 + time.minute * 60 + time.second) / secondsPerDay;
    // Before the origin the whole days count back while the time of day
    // still counts forward: 1899-12-29 06:00 is -1.25.
    return days < 0 ? static_cast<double>(days) - dayFraction : static_cast<double>(days) + dayFraction;
}

CalendarTime calendarFromDateTime(double dateTime)
{
    // fmax returns its other operand for NaN, so NaN becomes the first accepted day and the casts
    // below stay in range.
    dateTime = std::fmin(std::fmax(dateTime, firstAcceptedDay), lastAcceptedDay);
    const double halfSecond = 0.5 / secondsPerDay;
    // Half a second is added so that the cut below rounds to the nearest second. It may carry into
    // the next day: 0.999999 is 86399.91 seconds and becomes day 1, 00:00:00.
    dateTime += dateTime >= 0 ? halfSecond : -halfSecond;

    const double wholeDays = std::trunc(dateTime);
    // The fraction counts forward on both sides of the origin: -1.25 leaves 0.25, or 06:00, on day
    // -1.
    auto secondOfDay = static_cast<int>(std::floor(std::fabs(dateTime - wholeDays) * secondsPerDay));
    if (secondOfDay >= 86400) secondOfDay = 86399;

    CalendarTime time;
    civilFromDays(static_cast<long long>(wholeDays) + dateTimeOriginDays, time);
    time.hour = secondOfDay / 3600;
    time.minute = secondOfDay / 60 % 60;
    time.second = secondOfDay % 60;
    return time;
}

std::string dateTimeToText(double dateTime)
{
    const CalendarTime time = calendarFromDateTime(dateTime);
    std::string text = concatText({intToText(time.year), "年", intToText(time.month), "月",
                                   intToText(time.day), "日"});
    // A nonzero field keeps the larger ones even when they are zero: 14:00:09 ends in "14时0分9秒",
    // while midnight shows the date alone.
    if (time.second != 0)
        return concatText({text, intToText(time.hour), "时", intToText(time.minute), "分",
                           intToText(time.second), "秒"});
    if (time.minute != 0) return concatText({text, intToText(time.hour), "时", intToText(time.minute), "分"});
    if (time.hour != 0) return concatText({text, intToText(time.hour), "时"});
    return text;
}

double currentDateTime()
{
    return dateTimeFromCalendar(readLocalTime());
}

std::int32_t realToInt(double value)
{
    // The conversion of a value beyond 64 bits is undefined in C++; the
    // processor's own conversion gives the "integer indefinite" value,
    // whose low 32 bits are 0.
    if (!(std::fabs(value) < 9223372036854775808.0)) return 0;
    const auto wide = static_cast<std::int64_t>(value);
    // Going through unsigned types keeps the low 32 bits: 4294967297.0 gives 1, and 3000000000.0
    // gives -1294967296.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide)));
}

std::string concatText(std::initializer_list<std::string_view> parts)
{
    std::size_t length = 0;
    for (std::string_view part : parts) length += part.size();
    std::string joined;
    // The lengths are summed first so that the appends need no further allocation.
    joined.reserve(length);
    for (std::string_view part : parts) joined.append(part);
    return joined;
}

int compareText(std::string_view a, std::string_view b, bool caseSensitive)
{
    return caseSensitive ? compareBytes(a, b) : compareIgnoringCase(a, b);
}
