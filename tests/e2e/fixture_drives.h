#pragma once
// The fixture drives d: and e: and what the tests look at on every drive the
// program scans. Paths are Windows paths in the ANSI code page.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

// The drives the program scans in the test prefix; q: holds the programs and
// is never scanned.
inline const std::vector<std::string> scannedRoots = {"c:\\", "d:\\", "e:\\"};

// Deletes everything on a fixture drive but its mark file. Refuses (and
// deletes nothing) on a drive without the mark, so that a mapping gone
// wrong cannot cost anything but a failed test.
testing::AssertionResult emptyFixtureDrive(const std::string& root);

// Creates the folder and every missing parent.
testing::AssertionResult makeDirectories(const std::string& path);

// Writes the file (creating its folder), replacing what was there; a
// read-only file gets the read-only attribute afterwards.
testing::AssertionResult writeFile(const std::string& path, const std::string& content,
                                   bool readOnly = false);

std::optional<std::string> readFile(const std::string& path);
bool fileExists(const std::string& path);
bool directoryExists(const std::string& path);

// Every non-directory entry under the roots, at any depth: what the program
// counts as scanned files.
int countFiles(const std::vector<std::string>& roots);

// Full paths of the files under the roots whose names equal one of the
// names, letter case ignored.
std::vector<std::string> findFilesNamed(const std::vector<std::string>& roots,
                                        const std::vector<std::string>& names);
