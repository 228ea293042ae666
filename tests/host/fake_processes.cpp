// A process table with the snapshot and termination rules of the real one:
// a window title wins over image names, and the first process in snapshot
// order whose image name matches (letter case ignored) is the one ended.

#include <algorithm>

#include "platform/process_ops.h"
#include "platform/text_format.h"
#include "tests/host/fake_state.h"

namespace fake {
namespace {

struct ProcessTable {
    std::vector<Process> running;
    std::vector<std::uint32_t> terminated;
};

ProcessTable& table()
{
    static ProcessTable state;
    return state;
}

} // namespace

void addProcess(const Process& process)
{
    table().running.push_back(process);
}

std::vector<std::string> runningImageNames()
{
    std::vector<std::string> names;
    for (const Process& process : table().running) names.push_back(process.imageName);
    return names;
}

const std::vector<std::uint32_t>& terminatedProcessIds()
{
    return table().terminated;
}

void resetProcesses()
{
    table() = {};
}

} // namespace fake

std::vector<ProcessRecord> listProcesses()
{
    std::vector<ProcessRecord> list;
    for (const fake::Process& process : fake::table().running) {
        if (list.size() == processListCapacity) break;
        list.push_back({process.processId, process.imageName, 0, 4, 8, 1});
    }
    return list;
}

bool terminateProcessByName(const std::string& name)
{
    if (name.empty()) return false;
    auto& running = fake::table().running;
    auto target = std::find_if(running.begin(), running.end(), [&](const fake::Process& p) {
        return !p.windowTitle.empty() && compareText(p.windowTitle, name, false) == 0;
    });
    if (target == running.end())
        target = std::find_if(running.begin(), running.end(),
                              [&](const fake::Process& p) { return compareText(p.imageName, name, false) == 0; });
    if (target == running.end() || target->processId == 0) return false;
    if (target->endsBeforeTermination) {
        running.erase(target);
        return false;
    }
    if (!target->terminable) return false;
    fake::table().terminated.push_back(target->processId);
    running.erase(target);
    return true;
}
