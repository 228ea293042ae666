/*
 * Turns the counters in scanState into the closing texts of a scan, in the log and on the status
 * line. Both reports take their time from measureElapsedSeconds, which overwrites the start tick
 * with its result, so a scan can be measured only once and gets one report. The counters must be
 * final by then.
 */
#include "scan/scan_reports.h"

#include <cmath>
#include <string>

#include "platform/text_format.h"
#include "platform/window_ops.h"
#include "scan/scan_procedure.h"
#include "scan/scan_texts.h"

namespace {

// The flags of the warning box: a question icon with button type 0x0E.
constexpr std::uint32_t warningBoxFlags = 46;

std::string completionSummary(std::int32_t elapsedSeconds)
{
    const double total =
        static_cast<double>(scanState.cleanedCount) + static_cast<double>(scanState.failedCount);
    // The counts are whole numbers, so the threshold only tells zero from the rest: 3 cleaned and
    // 1 failed give 4 and the long text.
    if (std::fabs(total) > 1e-7)
        return concatText({"全部文件扫描完毕！发现病毒一共", realToText(total), "个，其中成功清除有：",
                           intToText(scanState.cleanedCount), "个，清除失败有：",
                           intToText(scanState.failedCount), "个！耗时：", intToText(elapsedSeconds),
                           "秒"});
    return concatText({"全部文件扫描完毕！没有发现任何病毒现象！耗时：", intToText(elapsedSeconds), "秒"});
}

} // namespace

std::int32_t measureElapsedSeconds()
{
    // Unsigned subtraction survives the wrap: a start of 0xFFFFFF00 and a present of 0x00000100
    // give 0x200, or 512 ms.
    const std::uint32_t elapsedMs = uptimeMs() - static_cast<std::uint32_t>(scanState.startTick);
    scanState.startTick = realToInt(static_cast<double>(elapsedMs) / 1000.0);
    return scanState.startTick;
}

void writeCompletionReport()
{
    appendText(logBox, lineBreak);
    const std::string summary = completionSummary(measureElapsedSeconds());
    appendText(logBox, summary);
    setCaption(statusLabel, summary);
    appendText(logBox, lineBreak);

    if (scanState.failedCount != 0) {
        // The summary is already in the log and on the status line when the box opens; the warning
        // joins the log after the box is answered.
        messageBox(failureWarning, warningBoxFlags);
        appendText(logBox, lineBreak);
        appendText(logBox, failureWarning);
    }
}

void writeStopReport()
{
    const std::int32_t elapsedSeconds = measureElapsedSeconds();
    appendText(logBox, lineBreak);
    appendText(logBox, concatText({"您手动终止了查杀，运行停止...耗时：", intToText(elapsedSeconds), "秒"}));
    setCaption(statusLabel, concatText({"您手动停止了！！！耗时：", intToText(elapsedSeconds), "秒"}));
}
