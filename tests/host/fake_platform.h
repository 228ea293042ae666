#pragma once
// A test platform for the engine: it implements the system operations the
// engine calls, against drives, processes and a window held in memory, and
// records what the engine did to them.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/text_format.h"
#include "platform/window_ops.h"

namespace fake {

inline constexpr std::uint32_t archive = 0x20;
inline constexpr std::uint32_t directory = 0x10;
inline constexpr std::uint32_t readOnly = 0x01;
inline constexpr std::uint32_t hidden = 0x02;
inline constexpr std::uint32_t systemFile = 0x04;

struct Entry {
    std::string name;
    std::uint32_t attributes = archive;
    bool deletable = true;
    std::vector<Entry> children;  // in listing order; directories only
    std::string shortName;        // the 8.3 alias, when the system gave one
};

// ---- file system ---------------------------------------------------------
// Paths are "x:\dir\name"; missing folders on the way are made. Drives
// exist only once something is added to them (or addDrive is called).
void addDrive(char letter);
void addDirectory(const std::string& path, std::uint32_t attributes = directory);
void addFile(const std::string& path, std::uint32_t attributes = archive, bool deletable = true);
// Gives an existing entry an 8.3 alias; an exact-name search matches it
// as well as the long name, as the system's does.
void setShortName(const std::string& path, const std::string& shortName);
bool exists(const std::string& path);

// Every pattern given to the system search, in order.
const std::vector<std::string>& openedPatterns();
// Searches opened and not yet closed.
int openSearches();
// Calls that reached the system search (open, next, close).
int systemSearchCalls();
// Every path given to the system deletion, in order.
const std::vector<std::string>& deletionAttempts();

// ---- processes -----------------------------------------------------------
struct Process {
    std::uint32_t processId = 0;
    std::string imageName;
    std::string windowTitle;        // a top-level window it owns, if not empty
    bool terminable = true;
    bool endsBeforeTermination = false;  // gone by the time it is terminated
};
void addProcess(const Process& process);
std::vector<std::string> runningImageNames();
const std::vector<std::uint32_t>& terminatedProcessIds();

// ---- window --------------------------------------------------------------
struct MessageBoxCall {
    std::string text;
    std::uint32_t flags = 0;
    std::optional<std::string> caption;
    std::string logWhenShown;
};

const std::string& logText();
const std::string& caption(Control control);
// Every caption a control was given, in order.
const std::vector<std::string>& captionHistory(Control control);
// The caption a control showed at each refreshControl.
const std::vector<std::string>& repaints(Control control);
const std::vector<MessageBoxCall>& messageBoxes();
int pumpCount();

// Runs `action` inside the pumpEvents call for which `when` first holds
// (once). Use for a click on stop or scan, a close, or a change to the
// world in the middle of a scan.
void atPump(std::function<bool()> when, std::function<void()> action);
void atPumpNumber(int number, std::function<void()> action);
// Runs `action` while the next message box is shown, as its own message
// loop would deliver a click that was on its way.
void whileBoxShown(std::function<void()> action);

// What the user's clicks do: the handlers of the window's events.
void clickStop();
void clickScan();
void closeWindow();

// exitProgram throws this instead of ending the test run.
struct ProgramExit {
    std::uint32_t exitCode;
};

// ---- clocks --------------------------------------------------------------
// uptimeMs gives these readings in turn, then repeats the last one.
void setUptimeReadings(std::deque<std::uint32_t> readings);
void setLocalTime(const CalendarTime& time);

// Back to an empty world, an idle program and a window with its initial
// captions.
void reset();

} // namespace fake
