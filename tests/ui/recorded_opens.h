#pragma once
// What the shell opens for a web address, seen without starting a browser.

#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/test_folder.h"

// For as long as it lives, the command the system runs for "http" addresses
// only appends the address it is given to a file of the test's own.
class RecordedOpens {
public:
    RecordedOpens();
    RecordedOpens(const RecordedOpens&) = delete;
    RecordedOpens& operator=(const RecordedOpens&) = delete;
    ~RecordedOpens();

    // Every address opened so far, oldest first.
    std::vector<std::string> addresses() const;

private:
    TestFolder folder_;
    std::string record_;
    HKEY command_ = nullptr;
    std::string previousCommand_;
};
