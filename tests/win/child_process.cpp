/*
 * Starts a program and owns its process and thread handles until destruction; a failed start
 * leaves info_ zeroed, and a null hProcess then makes running and endsWithin answer false and the
 * destructor do nothing.
 */
#include "tests/win/child_process.h"

#include "tests/win/test_folder.h"

ChildProcess::ChildProcess(const std::string& program, const std::string& arguments)
{
    // The quotes keep a program path with spaces together as argv[0], and CreateProcessA needs a
    // writable buffer, which data() on this local string gives.
    std::string commandLine = "\"" + program + "\" " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &info_))
        info_ = {};
}

ChildProcess::~ChildProcess()
{
    if (info_.hProcess == nullptr) return;
    TerminateProcess(info_.hProcess, 1);
    // TerminateProcess returns before the process is gone, so wait, for ten seconds at most.
    WaitForSingleObject(info_.hProcess, 10000);
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
}

bool ChildProcess::running() const
{
    return info_.hProcess != nullptr && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
}

bool ChildProcess::endsWithin(DWORD milliseconds) const
{
    return info_.hProcess != nullptr &&
           WaitForSingleObject(info_.hProcess, milliseconds) == WAIT_OBJECT_0;
}

DWORD ChildProcess::exitCode() const
{
    DWORD code = 0;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
}

bool copyIdleProgram(const std::string& path)
{
    return CopyFileA((programFolder() + "idle_child.exe").c_str(), path.c_str(), FALSE) != FALSE;
}
