#pragma once
// Where a line of the log box may wrap. The edit control asks its word-break
// procedure where words start whenever it lays out a line wider than the
// box. The procedure the log installs decides from the line alone: after a
// space, and before and after a Chinese (or other East Asian wide)
// character, except before a closing mark such as "，" or "：" and after an
// opening one such as "（". A run of Latin letters, digits and path signs,
// such as a path, is never split by it; where a line holds no such place
// the control breaks at the edge of the box.
//
// Deliberately not the control's own procedure: under Wine that one runs a
// line-breaking analysis over the whole text of the box the first time it
// is asked after any change, keeping a result as long as the text, so that
// every write to a long log of wrapping lines paid a pass over all of it
// and left a large allocation behind. The places differ from that
// analysis's in one way a user sees: it let a line wrap after the colon of
// a drive ("病毒清除成功： d:" / "\drawing..."), where this keeps the drive
// with its path. Windows' own procedure breaks at spaces.

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace log_word_break {

constexpr bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\u3000';
}

// A character beyond the 16-bit range counts by its first half: nearly all
// of them a line holds are rare Chinese characters.
constexpr bool isWide(char16_t c)
{
    return (c >= 0xD800 && c <= 0xDBFF) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6);
}

// Marks a line may not start with.
constexpr bool isClosingMark(char16_t c)
{
    return std::u16string_view(u"、。，：；！？）」』】》〉〕］｝・ー").find(c) != std::u16string_view::npos;
}

// Marks a line may not end with.
constexpr bool isOpeningMark(char16_t c)
{
    return std::u16string_view(u"（「『【《〈〔［｛").find(c) != std::u16string_view::npos;
}

constexpr bool isLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Whether the line may wrap just before `position` (0 < position < size).
constexpr bool mayBreakBefore(std::u16string_view line, std::size_t position)
{
    const char16_t before = line[position - 1];
    const char16_t at = line[position];
    if (isLowSurrogate(at) || isSpace(at)) return false;
    if (isSpace(before)) return true;
    if (!isWide(before) && !isWide(at)) return false;
    return !isClosingMark(at) && !isOpeningMark(before);
}

// The start of the word that ends before `index`: the last place at or
// before index - 1 where the line may wrap, or 0 where there is none.
constexpr std::size_t wordStartLeftOf(std::u16string_view line, std::size_t index)
{
    index = std::min(index, line.size());
    if (index > 0) --index;
    while (index > 0 && !mayBreakBefore(line, index)) --index;
    return index;
}

// The first place at or after `index` where the line may wrap, or its end.
constexpr std::size_t wordStartRightOf(std::u16string_view line, std::size_t index)
{
    while (index < line.size() && (index == 0 || !mayBreakBefore(line, index))) ++index;
    return std::min(index, line.size());
}

} // namespace log_word_break
