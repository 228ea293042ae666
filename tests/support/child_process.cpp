/*
 * Starts a Windows program and owns its process handle, so that the child ends with the object
 * that holds it. A failed start doesn't throw: the error is kept in startError_, the handle stays
 * empty, and the running and wait methods then return false.
 */
#include "tests/support/child_process.h"

#include <utility>

ChildProcess::ChildProcess(const std::string& program, const std::string& arguments, const std::string& folder)
{
    // The quotes keep a program path with spaces in one piece. The arguments are added as they
    // are, so the caller quotes them. CreateProcessA takes a writable buffer, hence a named
    // string.
    std::string commandLine = "\"" + program + "\" " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
        startError_ = GetLastError();
        return;
    }
    // Closing the thread's handle doesn't stop the thread; keeping it open would leak it.
    CloseHandle(info.hThread);
    process_ = UniqueHandle(info.hProcess);
    id_ = info.dwProcessId;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : process_(std::move(other.process_)), id_(std::exchange(other.id_, 0)),
      startError_(std::exchange(other.startError_, 0))
{
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept
{
    if (this != &other) {
        // The child held so far must end before its handle is replaced, or it would run on with no
        // owner. The check for self-assignment keeps an object from ending its own child.
        end();
        process_ = std::move(other.process_);
        id_ = std::exchange(other.id_, 0);
        startError_ = std::exchange(other.startError_, 0);
    }
    return *this;
}

ChildProcess::~ChildProcess()
{
    end();
}

void ChildProcess::end()
{
    if (running()) {
        TerminateProcess(process_.get(), 1);
        // TerminateProcess returns before the process is gone, so this waits up to ten seconds for
        // it.
        WaitForSingleObject(process_.get(), 10000);
    }
    process_ = UniqueHandle();
}

bool ChildProcess::running() const
{
    // A wait of zero only asks: a timeout means the process hasn't exited.
    return process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT;
}

bool ChildProcess::waitForExit(DWORD milliseconds) const
{
    return process_ && WaitForSingleObject(process_.get(), milliseconds) == WAIT_OBJECT_0;
}

bool ChildProcess::waitForInputIdle(DWORD milliseconds) const
{
    // Zero means ready for input. A timeout or an error, as for a program without a message queue,
    // gives false.
    return process_ && WaitForInputIdle(process_.get(), milliseconds) == 0;
}

DWORD ChildProcess::exitCode() const
{
    // This value stays if the call below fails, and a running process reports it too. Wait for the
    // exit first to get a real code.
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_.get(), &code);
    return code;
}
