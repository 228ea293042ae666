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

// Queues the subdirectories of `directory` behind everything already queued.
bool listSubdirectories(const std::string& directory, DirectoryQueue& queue, FindState& search)
{
    for (std::string name = findFile(concatText({directory, "*.*"}), directoriesOnly, search);
         !name.empty(); name = findFile("", directoriesOnly, search)) {
        if (pollStop()) return false;
        if (!isDotEntry(name)) queue.push_back(concatText({directory, name, "\\"}));
    }
    return true;
}

bool countFiles(const std::string& directory, FindState& search)
{
    for (std::string name = findFile(concatText({directory, "*.*"}), nonDirectories, search);
         !name.empty(); name = findFile("", nonDirectories, search)) {
        if (pollStop()) return false;
        ++scanState.filesScanned;
        setCaption(filesLabel, concatText({"扫描文件数：", intToText(scanState.filesScanned), "个"}));
        setCaption(statusLabel, concatText({"正在查杀文件： ", directory, name}));
    }
    return true;
}

} // namespace

bool walkDirectories(DirectoryQueue& queue, FindState& search)
{
    for (const char* root : driveRoots) queue.emplace_back(root);

    while (!queue.empty()) {
        // Appending to a deque keeps references to its elements valid.
        const std::string& directory = queue.front();
        if (!listSubdirectories(directory, queue, search)) return false;
        if (!countFiles(directory, search)) return false;
        if (pollStop()) return false;
        if (!runInfectionChecks(directory, search)) return false;
        queue.pop_front();
    }
    return true;
}
