#pragma once
// Before any file is touched: close a running AutoCAD, kill the virus process.

#include <string>

// True: go on with the walk (its opening lines are written). False: a
// running target could not be ended, or a stop was asked for.
bool runProcessCheck();

// True when a process of this image name runs, letter case ignored.
bool isProcessRunning(const std::string& imageName);
