/*
 * Walks the drives breadth first with a queue in place of recursion. The front folder first has
 * its subdirectories queued, then its files counted, then the infection checks run on it, and only
 * after that is it popped. All three steps share one search state, so a listing reaches its end
 * before the next one starts. A stop test that answers true unwinds the whole walk with false and
 * leaves the queue as it stands.
 */
#include "scan/directory_walk.h"

#include "platform/text_format.h"
#include "platform/window_ops.h"
#include "scan/infection_removal.h"
#include "scan/scan_procedure.h"

namespace {

bool isDotEntry(const std::string& name)
{
    return compareText(name, ".", true) == 0 || compareText(name, "..", true) == 0;
}

// Queues the subdirectories of `folder` behind everything already queued.
bool listSubdirectories(SearchFolder& folder, DirectoryQueue& queue, FindState& search)
{
    for (std::string name = findFile(folder, "*.*", directoriesOnly, search); !name.empty();
         name = findFile("", directoriesOnly, search)) {
        if (pollStop()) return false;
        // Without the dot test a folder would queue itself and its parent without end. The added
        // backslash keeps the form that lets names be appended directly: "c:\" and "Temp" give
        // "c:\Temp\".
        if (!isDotEntry(name)) queue.push_back(concatText({folder.text(), name, "\\"}));
    }
    return true;
}

bool countFiles(SearchFolder& folder, FindState& search)
{
    for (std::string name = findFile(folder, "*.*", nonDirectories, search); !name.empty();
         name = findFile("", nonDirectories, search)) {
        if (pollStop()) return false;
        ++scanState.filesScanned;
        setCaptionJoined(filesLabel, {"扫描文件数：", IntText(scanState.filesScanned), "个"});
        setCaptionJoined(statusLabel, {"正在查杀文件： ", folder.text(), name});
    }
    return true;
}

} // namespace

bool walkDirectories(DirectoryQueue& queue, FindState& search)
{
    for (const char* root : driveRoots) queue.emplace_back(root);

    // The folder's text copied once for its 27 searches, into one buffer
    // kept for every folder.
    SearchFolder folder;
    while (!queue.empty()) {
        folder.moveTo(queue.front());
        if (!listSubdirectories(folder, queue, search)) return false;
        if (!countFiles(folder, search)) return false;
        if (pollStop()) return false;
        // Runs after the count, so a file removed here is still included in filesScanned.
        if (!runInfectionChecks(folder, search)) return false;
        queue.pop_front();
    }
    return true;
}
