#pragma once
// A child process started by a test, ended when the test is done with it.

#include <windows.h>

#include <string>

class ChildProcess {
public:
    // Starts `program` with `arguments`; check running() for success.
    ChildProcess(const std::string& program, const std::string& arguments = "");
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    DWORD id() const { return info_.dwProcessId; }
    bool running() const;
    // True when the process ended within `milliseconds`.
    bool endsWithin(DWORD milliseconds) const;
    DWORD exitCode() const;

private:
    PROCESS_INFORMATION info_{};
};

// Copies the test tree's idle program to `path` (a new image name).
bool copyIdleProgram(const std::string& path);

// Waits until `condition` holds, up to about `milliseconds`.
template <typename Condition>
bool eventually(Condition condition, DWORD milliseconds = 10000)
{
    for (DWORD waited = 0; waited < milliseconds; waited += 20) {
        if (condition()) return true;
        Sleep(20);
    }
    return condition();
}
