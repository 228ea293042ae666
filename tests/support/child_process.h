#pragma once
// A child process started by a test, ended when the test is done with it.

#include <windows.h>

#include <string>

#include "platform/win/unique_handle.h"

class ChildProcess {
public:
    ChildProcess() = default;
    // Starts `program` with `arguments`, in `folder` when one is given;
    // started() tells whether it did.
    explicit ChildProcess(const std::string& program, const std::string& arguments = "",
                          const std::string& folder = "");
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    bool started() const { return static_cast<bool>(process_); }
    // Why the start failed: the error CreateProcessA gave.
    DWORD startError() const { return startError_; }
    DWORD id() const { return id_; }
    bool running() const;
    // True when the process ended within `milliseconds`.
    bool waitForExit(DWORD milliseconds) const;
    // Until the process waits for input with none pending: start-up done.
    bool waitForInputIdle(DWORD milliseconds) const;
    DWORD exitCode() const;

private:
    void end();

    UniqueHandle process_;
    DWORD id_ = 0;
    DWORD startError_ = 0;
};
