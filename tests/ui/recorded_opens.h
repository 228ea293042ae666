#pragma once
// What the shell opens for a web address, seen without starting a browser.

#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/test_folder.h"

// For as long as it lives, the command the system runs for "http" addresses
// only appends the address it is given to a file of the test's own, and
// notes whether it was started from this process: by this process's own
// shell or a program it ran, rather than by the desktop shell.
class RecordedOpens {
public:
    RecordedOpens();
    RecordedOpens(const RecordedOpens&) = delete;
    RecordedOpens& operator=(const RecordedOpens&) = delete;
    ~RecordedOpens();

    // Every address opened so far, oldest first.
    std::vector<std::string> addresses() const;

    // The same, once every open already started has been recorded: an open
    // starts its command before the call that asks for it returns, so after
    // a call that must open nothing more, this is all it will ever open.
    std::vector<std::string> settledAddresses() const;

    // True when any of them was opened from this process.
    bool anyOpenedFromThisProcess() const;

private:
    TestFolder folder_;
    std::string record_;
    std::string openers_;
    std::string mark_;
    HKEY command_ = nullptr;
    std::string previousCommand_;
};
