#include "scan/scan_procedure.h"

#include "platform/file_ops.h"
#include "platform/text_format.h"
#include "platform/window_ops.h"
#include "scan/directory_walk.h"
#include "scan/process_check.h"
#include "scan/scan_reports.h"
#include "scan/scan_texts.h"

namespace {

void writeBanner()
{
    appendText(logBox, lineBreak);
    appendText(logBox, "欢迎使用TovrinAutoCAD病毒清理程序...");
    appendText(logBox, lineBreak);
    appendText(logBox, concatText({"本次开始扫描时间为：", dateTimeToText(currentDateTime())}));
    appendText(logBox, lineBreak);
    appendText(logBox, lineBreak);
    appendText(logBox, ruleLine);
    appendText(logBox, lineBreak);
}

// Everything up to the report; false when the scan ended without one.
bool runPhases(DirectoryQueue& queue, FindState& search)
{
    if (pollStop()) return false;
    writeBanner();
    if (pollStop()) return false;
    if (!runProcessCheck()) return false;
    return walkDirectories(queue, search);
}

} // namespace

bool pollStop()
{
    pumpEvents();
    return scanState.stopFlag != 0;
}

void runScan()
{
    // Local to this run: a scan started from inside one of our own
    // pumpEvents calls gets a queue and a search of its own.
    DirectoryQueue queue;
    FindState search;

    scanState.startTick = static_cast<std::int32_t>(uptimeMs());
    setCaption(logBox, "");
    scanState.stopFlag = 0;
    scanState.cleanedCount = 0;
    scanState.failedCount = 0;
    scanState.filesScanned = 0;

    if (runPhases(queue, search)) {
        // The walk is over, so there is nothing left to stop: a Stop press
        // that the warning box's own message loop delivers must leave the
        // summary alone.
        scanState.stopFlag = 1;
        writeCompletionReport();
    }

    closeSearch(search);
    queue.clear();
    scanState.stopFlag = 1;
}
