#pragma once
// Finding infection files by name in one directory and removing them.

#include <array>
#include <string>
#include <string_view>

#include "platform/file_ops.h"

// Searched in every directory in this order. acad.lsp and lcm.fas stand
// twice: a copy that survives its first deletion is tried once more.
inline constexpr std::array<const char*, 25> infectionNameList = {
    "_desktop.ini", "acaddoc.lsp", "acad.lsp",     "acad.fas",     "acad.sys",
    "acad.ini",     "lcm.fas",     "dwgrun.exe",   "dwgrun.bat",   "winsys.ini",
    "lcm.fas",      "acad.vlx",    "acad2007.fas", "acad.mnl",     "acaddoc.fas",
    "winfas.ini",   "acad.lsp",    "acadapq.lsp",  "acadappp.lsp", "acadapp.lsp",
    "acad.chw",     "arxfucker.dll", "fsutk.dll",  "liprip.dll",   "styzwt.exe"};

// Runs the 25 name checks on `folder`; false when a stop test ended the
// scan.
bool runInfectionChecks(SearchFolder& folder, FindState& search);

// Deletes one found file, logs the outcome on its line, counts it and shows
// the new count at once.
void removeInfection(std::string_view directory, const std::string& name);
