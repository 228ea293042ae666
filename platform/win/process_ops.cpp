#include "platform/process_ops.h"

#include <windows.h>
#include <tlhelp32.h>

#include "platform/text_format.h"
#include "platform/win/unique_handle.h"

namespace {

#ifndef _WIN64
// The entry size the snapshot calls are given: the ANSI entry with its
// 260-byte name. The 64-bit entry is larger by its pointer-sized member.
static_assert(sizeof(PROCESSENTRY32) == 296);
#endif

ProcessRecord recordOf(const PROCESSENTRY32& entry)
{
    return {entry.th32ProcessID,
            entry.szExeFile,
            entry.th32ModuleID,
            entry.th32ParentProcessID,
            static_cast<std::int32_t>(entry.pcPriClassBase),
            entry.cntThreads};
}

// Hands every entry of one process snapshot, in snapshot order, to `visit`
// until it returns false.
template <typename Visit>
void forEachProcess(Visit visit)
{
    const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL found = Process32First(snapshot.get(), &entry); found;
         found = Process32Next(snapshot.get(), &entry)) {
        if (!visit(entry)) return;
    }
}

DWORD firstProcessNamed(const std::string& name)
{
    DWORD processId = 0;
    forEachProcess([&](const PROCESSENTRY32& entry) {
        if (compareText(entry.szExeFile, name, false) != 0) return true;
        processId = entry.th32ProcessID;
        return false;
    });
    return processId;
}

// The owner of the top-level window titled `name` when there is one (the
// snapshot is not consulted then), or else the first process of that name.
DWORD processToEnd(const std::string& name)
{
    if (const HWND window = FindWindowA(nullptr, name.c_str())) {
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        return processId;
    }
    return firstProcessNamed(name);
}

} // namespace

std::vector<ProcessRecord> listProcesses()
{
    std::vector<ProcessRecord> processes;
    forEachProcess([&](const PROCESSENTRY32& entry) {
        processes.push_back(recordOf(entry));
        return processes.size() < processListCapacity;
    });
    return processes;
}

bool terminateProcessByName(const std::string& name)
{
    if (name.empty()) return false;
    const DWORD processId = processToEnd(name);
    if (processId == 0) return false;
    const UniqueHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, processId));
    if (!process) return false;
    return TerminateProcess(process.get(), 0) != FALSE;
}
