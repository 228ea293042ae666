#pragma once
// Running processes: a snapshot list and termination by name.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ProcessRecord {
    std::uint32_t processId = 0;
    std::string imageName;
    std::uint32_t moduleId = 0;
    std::uint32_t parentProcessId = 0;
    std::int32_t basePriority = 0;
    std::uint32_t threadCount = 0;
};

// The list stops at this many records; processes beyond it are left out.
inline constexpr std::size_t processListCapacity = 1024;

// The processes of one snapshot in snapshot order; empty when no snapshot
// can be taken.
std::vector<ProcessRecord> listProcesses();

// Ends the owner of the top-level window titled `name`, or else the first
// process of a snapshot whose image name equals `name` (letter case
// ignored). True when the termination was reported successful.
bool terminateProcessByName(const std::string& name);
