#pragma once
// The breadth-first walk over every directory of drives c: to z: except q:.

#include <array>
#include <deque>
#include <string>

#include "platform/file_ops.h"

// Directory texts, each ending in a backslash, first in first out.
using DirectoryQueue = std::deque<std::string>;

inline constexpr std::array<const char*, 23> driveRoots = {
    "c:\\", "d:\\", "e:\\", "f:\\", "g:\\", "h:\\", "i:\\", "j:\\",
    "k:\\", "l:\\", "m:\\", "n:\\", "o:\\", "p:\\", "r:\\", "s:\\",
    "t:\\", "u:\\", "v:\\", "w:\\", "x:\\", "y:\\", "z:\\"};

// Walks from the drive roots until the queue is empty (true) or a stop test
// ends the scan (false). Counts every file and runs the name checks of
// every directory.
bool walkDirectories(DirectoryQueue& queue, FindState& search);
