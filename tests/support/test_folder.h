#pragma once
// A fresh folder under the system's temporary folder for one test's files,
// removed with everything in it when the test ends.

#include <windows.h>

#include <string>

class TestFolder {
public:
    TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;
    ~TestFolder();

    // The folder's path, ending in a backslash.
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + name; }

    // Creates an empty file or a folder at `name` (relative to the folder)
    // and gives it `attributes` when they are not 0.
    void addFile(const std::string& name, DWORD attributes = 0) const;
    void addFolder(const std::string& name, DWORD attributes = 0) const;

private:
    std::string path_;
};

bool pathExists(const std::string& path);

// The folder the running test program was started from, ending in a
// backslash, in a form the file calls accept.
std::string programFolder();
