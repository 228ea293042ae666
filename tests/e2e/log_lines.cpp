/*
 * Builds the log text a scan is expected to write and compares it with the text read from the
 * program. Expected lines are patterns: {N} stands for a number and {TIME} for a start time, and
 * everything else must agree byte for byte. The builders assemble whole logs from such lines,
 * logMatches splits the actual log and runs one matcher over each pair, and numberIn uses the same
 * matcher to fetch a value. Text is handled in code page 936 and turned into UTF-8 only to be
 * displayed.
 */
#include "tests/e2e/log_lines.h"

#include <windows.h>

#include <optional>

namespace {

constexpr char ruleLine[] = "=====================================================";

bool isLeadByte(char c)
{
    // char may be signed, which would make these bytes negative and the comparison false.
    return static_cast<unsigned char>(c) >= 0x81;
}

// Reads one or more digits at pos; their value, or nothing.
std::optional<long> readNumber(const std::string& text, std::size_t& pos)
{
    const std::size_t start = pos;
    long value = 0;
    // Nine digits at most: 999999999 still fits the 32-bit long of Windows.
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 9)
        value = value * 10 + (text[pos++] - '0');
    // A tenth digit rejects the number instead of being left over for the pattern.
    if (pos == start || (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')) return std::nullopt;
    return value;
}

bool readLiteral(const std::string& text, std::size_t& pos, std::string_view literal)
{
    if (text.compare(pos, literal.size(), literal) != 0) return false;
    pos += literal.size();
    return true;
}

// Year, month and day always; then hours, minutes and seconds down to the
// last field that is not zero, and nothing at midnight exactly.
bool readStartTime(const std::string& text, std::size_t& pos)
{
    const auto year = readNumber(text, pos);
    if (!year || !readLiteral(text, pos, "年")) return false;
    const auto month = readNumber(text, pos);
    if (!month || *month < 1 || *month > 12 || !readLiteral(text, pos, "月")) return false;
    const auto day = readNumber(text, pos);
    if (!day || *day < 1 || *day > 31 || !readLiteral(text, pos, "日")) return false;
    if (pos == text.size()) return true;

    const auto hour = readNumber(text, pos);
    if (!hour || *hour > 23 || !readLiteral(text, pos, "时")) return false;
    if (pos == text.size()) return *hour != 0;
    const auto minute = readNumber(text, pos);
    if (!minute || *minute > 59 || !readLiteral(text, pos, "分")) return false;
    // Zero fields are dropped from the end only: 8时0分 is refused here, while 8时0分5秒 goes on and is
    // accepted.
    if (pos == text.size()) return *minute != 0;
    const auto second = readNumber(text, pos);
    return second && *second > 0 && *second <= 59 && readLiteral(text, pos, "秒") && pos == text.size();
}

// Walks line and pattern together; the value of the last {N}, or nothing
// when the line does not match.
std::optional<long> match(const std::string& line, const std::string& pattern)
{
    std::size_t at = 0;
    // Stays 0 for a pattern without {N}, so a match still yields a value.
    long number = 0;
    for (std::size_t p = 0; p < pattern.size();) {
        if (pattern.compare(p, 3, "{N}") == 0) {
            const auto value = readNumber(line, at);
            if (!value) return std::nullopt;
            number = *value;
            p += 3;
        } else if (pattern.compare(p, 6, "{TIME}") == 0) {
            // The start time runs to the end of its line.
            if (p + 6 != pattern.size() || !readStartTime(line, at)) return std::nullopt;
            p += 6;
        } else {
            // Double-byte characters are compared whole: their second byte can equal '{' and would
            // otherwise be tried as the start of a placeholder. A lead byte at the very end is
            // compared alone.
            const std::size_t width = isLeadByte(pattern[p]) && p + 1 < pattern.size() ? 2 : 1;
            if (line.compare(at, width, pattern, p, width) != 0) return std::nullopt;
            at += width;
            p += width;
        }
    }
    if (at != line.size()) return std::nullopt;
    return number;
}

} // namespace

// An empty log gives one empty line, and a final line break gives an empty last line, so back() is
// always valid on the result. For example, "a\r\nb\r\n" becomes a, b and an empty line.
std::vector<std::string> splitLines(const std::string& log)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = log.find("\r\n"); end != std::string::npos; end = log.find("\r\n", start)) {
        lines.push_back(log.substr(start, end - start));
        start = end + 2;
    }
    lines.push_back(log.substr(start));
    return lines;
}

bool lineMatches(const std::string& line, const std::string& pattern)
{
    return match(line, pattern).has_value();
}

// -1 marks a mismatch and cannot be a number that was read, since no sign is accepted.
long numberIn(const std::string& line, const std::string& pattern)
{
    return match(line, pattern).value_or(-1);
}

testing::AssertionResult logMatches(const std::string& log, const std::vector<std::string>& expected)
{
    const std::vector<std::string> lines = splitLines(log);
    // Runs to the longer of the two, so a missing line and an extra one both fail.
    for (std::size_t i = 0; i < std::max(lines.size(), expected.size()); ++i) {
        const std::string actual = i < lines.size() ? lines[i] : "(no line)";
        const std::string wanted = i < expected.size() ? expected[i] : "(no line)";
        // The index tests come first: "(no line)" is for the message and never takes part in the
        // matching.
        if (i >= lines.size() || i >= expected.size() || !lineMatches(actual, wanted))
            return testing::AssertionFailure()
                   << "log line " << i + 1 << " differs\n  actual:   " << readable(actual)
                   << "\n  expected: " << readable(wanted) << "\nwhole log:\n"
                   << readable(log);
    }
    return testing::AssertionSuccess();
}

std::string readable(const std::string& text)
{
    // MultiByteToWideChar treats a length of zero as an error.
    if (text.empty()) return text;
    const int wideLength = MultiByteToWideChar(936, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(936, 0, text.data(), static_cast<int>(text.size()), wide.data(), wideLength);
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::vector<std::string> scanOpeningLines(ProcessesAtStart processes)
{
    std::vector<std::string> lines = {"", greetingLine, "本次开始扫描时间为：{TIME}", "", ruleLine};
    if (processes == ProcessesAtStart::bothRunning)
        lines.insert(lines.end(), {"您还有AutoCAD在运行...程序将自动帮您退出...", "终止CAD进程成功...",
                                   "发现一个CAD病毒在运行状态...", "成功终止病毒运行..."});
    else
        lines.insert(lines.end(), {"AutoCAD不在运行状态...", "没有发现CAD病毒可疑进程..."});
    lines.insert(lines.end(), {ruleLine, "正在进行全盘文件扫描...请稍后..."});
    return lines;
}

// The result also serves as a pattern, so {N} or {TIME} inside a path would be read as a
// placeholder. The space after the colon sets it apart from cleanedCaption.
std::string cleanedLine(const std::string& path)
{
    return "病毒清除成功： " + path;
}

std::string failedLine(const std::string& path)
{
    return "病毒清除失败： " + path;
}

std::string summaryPattern(int cleaned, int failed)
{
    if (cleaned + failed == 0) return "全部文件扫描完毕！没有发现任何病毒现象！耗时：{N}秒";
    // Only the elapsed seconds are left open; 23 cleaned and 2 failed must show a total of 25.
    return "全部文件扫描完毕！发现病毒一共" + std::to_string(cleaned + failed) + "个，其中成功清除有：" +
           std::to_string(cleaned) + "个，清除失败有：" + std::to_string(failed) + "个！耗时：{N}秒";
}

// The counts are not derived from resultLines, so the caller must keep the two in step.
std::vector<std::string> completedScanLog(ProcessesAtStart processes,
                                          const std::vector<std::string>& resultLines, int cleaned,
                                          int failed)
{
    std::vector<std::string> lines = scanOpeningLines(processes);
    // Each result line comes after a line break of its own, so the first
    // one leaves an empty line behind the walk's opening line.
    lines.push_back("");
    lines.insert(lines.end(), resultLines.begin(), resultLines.end());
    lines.push_back(summaryPattern(cleaned, failed));
    // splitLines turns the line break after the summary into this empty line, which stays last
    // when nothing failed.
    lines.push_back("");
    if (failed != 0) lines.push_back(failureWarning);
    return lines;
}

std::string filesCaption(int count)
{
    return "扫描文件数：" + std::to_string(count) + "个";
}

std::string cleanedCaption(int count)
{
    return "病毒清除成功：" + std::to_string(count) + "个";
}

std::string failedCaption(int count)
{
    return "病毒清除失败：" + std::to_string(count) + "个";
}
