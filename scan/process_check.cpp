/*
 * Decides whether the file walk may start, by dealing with AutoCAD first and the virus process
 * second through one shared routine. A target that is absent or gets ended lets the scan go on;
 * one that survives ends it before a directory is searched. The routine leaves its last log line
 * open, and runProcessCheck adds the break only when it continues.
 */
#include "scan/process_check.h"

#include "platform/process_ops.h"
#include "platform/text_format.h"
#include "platform/window_ops.h"
#include "scan/scan_procedure.h"
#include "scan/scan_texts.h"

namespace {

// One process and its log texts. A run writes either absentText alone, or foundText followed by
// endedText or notEndedText.
struct ProcessTarget {
    const char* imageName;
    const char* foundText;
    const char* endedText;
    const char* notEndedText;
    const char* absentText;
};

constexpr ProcessTarget autoCad = {
    "acad.exe", "您还有AutoCAD在运行...程序将自动帮您退出...", "终止CAD进程成功...",
    "终止CAD进程失败...请您在安全模式上杀毒...", "AutoCAD不在运行状态..."};

constexpr ProcessTarget virusProcess = {
    "dwgrun.exe", "发现一个CAD病毒在运行状态...", "成功终止病毒运行...",
    "病毒进程终止失败...请您在安全模式上杀毒...", "没有发现CAD病毒可疑进程..."};

// False when the target runs and could not be ended; its failure text is
// then the last thing written, with no line break after it.
bool endTarget(const ProcessTarget& target)
{
    if (!isProcessRunning(target.imageName)) {
        appendText(logBox, target.absentText);
        return true;
    }
    appendText(logBox, target.foundText);
    appendText(logBox, lineBreak);
    if (!terminateProcessByName(target.imageName)) {
        appendText(logBox, target.notEndedText);
        return false;
    }
    appendText(logBox, target.endedText);
    return true;
}

} // namespace

bool runProcessCheck()
{
    if (!endTarget(autoCad)) return false;
    appendText(logBox, lineBreak);
    // A stop asked for while AutoCAD was being ended takes effect here, before the second process
    // is looked up.
    if (pollStop()) return false;
    if (!endTarget(virusProcess)) return false;
    appendText(logBox, lineBreak);
    appendText(logBox, ruleLine);
    appendText(logBox, lineBreak);
    appendText(logBox, "正在进行全盘文件扫描...请稍后...");
    appendText(logBox, lineBreak);
    return true;
}

bool isProcessRunning(const std::string& imageName)
{
    // The process list is requested on each call, so the second target is not judged by the list
    // used for the first.
    for (const ProcessRecord& process : listProcesses())
        if (compareText(imageName, process.imageName, false) == 0) return true;
    return false;
}
