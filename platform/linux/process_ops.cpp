#include "platform/process_ops.h"

// The Linux program cleans a mounted Windows disk: no Windows program runs
// from it here, so there is never a process to list or to end.
std::vector<ProcessRecord> listProcesses()
{
    return {};
}

bool terminateProcessByName(const std::string&)
{
    return false;
}
