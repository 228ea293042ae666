#pragma once
// The log as lines, the log a scan must write, and a readable form of the
// program's code page 936 texts for failure messages.

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The log split at every "\r\n": a log ending in a line break ends with an
// empty line.
std::vector<std::string> splitLines(const std::string& log);

// A line of an expected log is literal text, except for two placeholders
// standing where the program writes what the test cannot know:
//   {N}     one or more decimal digits (elapsed seconds)
//   {TIME}  a start time written as the program writes dates and times
// Double-byte characters are taken whole, so their trail bytes are never
// mistaken for a placeholder.
bool lineMatches(const std::string& line, const std::string& pattern);

// Compares the whole log with the expected lines, line by line, and names
// the first line that differs.
testing::AssertionResult logMatches(const std::string& log, const std::vector<std::string>& expected);

// Code page 936 text as UTF-8, for messages a person reads.
std::string readable(const std::string& text);

// The digits a {N} placeholder stood for in the line; -1 when the line does
// not match.
long numberIn(const std::string& line, const std::string& pattern);

enum class ProcessesAtStart { bothRunning, noneRunning };

// The banner and the process check of a scan, up to and including the line
// that opens the directory walk.
std::vector<std::string> scanOpeningLines(ProcessesAtStart processes);

// Result lines of the name checks.
std::string cleanedLine(const std::string& path);
std::string failedLine(const std::string& path);

// The closing summary, with {N} for the seconds.
std::string summaryPattern(int cleaned, int failed);

inline constexpr char failureWarning[] = "病毒清理有失败的！请去安全模式上再一次执行清理！";
inline constexpr char stopLogPattern[] = "您手动终止了查杀，运行停止...耗时：{N}秒";
inline constexpr char stopStatusPattern[] = "您手动停止了！！！耗时：{N}秒";
inline constexpr char greetingLine[] = "欢迎使用TovrinAutoCAD病毒清理程序...";

// A whole completed scan: opening lines, the result lines, the summary and,
// after failures, the warning that follows the closed box.
std::vector<std::string> completedScanLog(ProcessesAtStart processes,
                                          const std::vector<std::string>& resultLines, int cleaned,
                                          int failed);

std::string filesCaption(int count);
std::string cleanedCaption(int count);
std::string failedCaption(int count);
