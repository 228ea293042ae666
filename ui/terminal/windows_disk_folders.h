#pragma once
// --all-windows-disks: the folders to clean are the Windows disks mounted
// on this machine. What was found, and what was left out and why, is said
// on standard error (and, with --json, as JSON lines) before anything is
// done.

#include <string>
#include <vector>

// The mount points to clean, in mount table order.
std::vector<std::string> windowsDiskFolders(bool listOnly, bool oneFileSystem, bool json);
