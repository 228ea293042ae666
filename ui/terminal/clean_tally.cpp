/*
 * Collects what a run over the drive folders meets in one process-wide tally, and turns that tally
 * into the closing text, the JSON lines and the exit code. While the run goes on, the tally
 * functions count outcomes, keep refusals and write a line for a file; afterwards a report
 * function for a list, a clean or a stop reads the result back. Paths are built from the tally's
 * drive folders, so these and the mode flags must be set before the first outcome arrives. Nothing
 * here takes a lock, so calls that change the tally must not overlap.
 */
#include "ui/terminal/clean_tally.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/folder_drives/drive_path.h"
#include "platform/linux/refusal_facts.h"
#include "platform/linux/stop_signals.h"
#include "platform/text_format.h"
#include "scan/infection_removal.h"
#include "scan/scan_procedure.h"
#include "ui/terminal/display_text.h"
#include "ui/terminal/json_line.h"
#include "ui/terminal/leftover_reasons.h"
#include "ui/terminal/stop_messages.h"
#include "ui/terminal/terminal.h"

namespace {

// The drive must already be in `tops`: operator[] would add an empty folder for an unknown letter,
// and that letter would then turn up in the drive lists of the reports.
std::string linuxPath(char drive, std::string_view below, std::string_view name)
{
    return joinBelow(cleanTally().tops[drive], below, name);
}

// For text lines only; the JSON and NUL-ended outputs take the path from linuxPath unaltered, so
// that a reader can open the file by it.
std::string shownPath(char drive, std::string_view below, std::string_view name)
{
    return printableText(linuxPath(drive, below, name));
}

std::string driveName(char drive)
{
    return std::string(1, drive) + ":";
}

// Drive letter, folder, NUL, name: drive c, folder "sub" and name "x" give "csub\0x". A Linux path
// can't contain a NUL, so the first one always marks where the folder ends, and reportStopped can
// take the key apart again.
std::string refusalKey(char drive, std::string_view below, std::string_view name)
{
    std::string key(1, drive);
    key += below;
    key += '\0';
    key += name;
    return key;
}

// The filter with which reportClean reads a folder again. It judges by the name alone, so a file
// that appeared after the run passed counts as left too.
bool bearsInfectionName(std::string_view name)
{
    for (const char* infectionName : infectionNameList)
        if (compareText(name, infectionName, false) == 0) return true;
    return false;
}

// Only exactly 1 takes the singular: "0 files", "1 file", "2 files".
std::string count(std::size_t number, std::string_view one, std::string_view many)
{
    return std::to_string(number) + " " + std::string(number == 1 ? one : many);
}

// The effective user is part of the refusal because whether the kernel allows a deletion depends
// on who asks.
Refusal refusalOf(char drive, int error, RefusalFacts facts)
{
    return {error, std::move(facts), cleanTally().tops[drive], geteuid()};
}

// The descriptor stays owned by the tally and must not be closed by the caller; -1 stands for a
// drive without an open folder.
int topFolderOf(char drive)
{
    const auto top = cleanTally().topFolders.find(drive);
    return top == cleanTally().topFolders.end() ? -1 : top->second.get();
}

// Why the file `name` in `below` of the drive stays, the kernel asked.
LeftoverReason reasonOfFileStaying(char drive, int error, const std::string& below, const std::string& name)
{
    // The facts are gathered now, at report time, while the error comes from the attempt during
    // the run. An error of 0 means that no refusal was recorded for this file.
    const Refusal asked = refusalOf(drive, error, factsOfFileStaying(topFolderOf(drive), below, name));
    LeftoverReason reason = reasonFileStays(asked, name);
    // A Windows disk mounted read-only: the command that makes it writable.
    if (const auto remount = cleanTally().remountCommands.find(drive);
        error == EROFS && remount != cleanTally().remountCommands.end() && !remount->second.empty())
        reason.whatToDo = "make it writable (after Windows was shut down fully, not hibernated): " + remount->second +
                          ", then run again";
    return reason;
}

std::size_t totalDeleted()
{
    std::size_t total = 0;
    for (const auto& [drive, deleted] : cleanTally().deleted) total += deleted;
    return total;
}

// A file or folder event of --json.
JsonLine jsonEvent(std::string_view event, char drive, const std::string& path)
{
    // Returned unfinished, so that callers can add their own fields, such as a reason, before the
    // text is written.
    JsonLine line;
    line.add("event", event).add("drive", driveName(drive)).addPath("path", path);
    return line;
}

void addReason(JsonLine& line, int error, const LeftoverReason& reason)
{
    line.add("reason", reason.why).add("what_to_do", reason.whatToDo);
    // Gives the symbolic name, such as "EACCES". It is null for a number the C library doesn't
    // know, and 0 is kept out because it is no error; both end as an empty "error" field, so the
    // field is present either way.
    const char* name = error != 0 ? strerrorname_np(error) : nullptr;
    line.add("error", name != nullptr ? name : "");
}

// Folders met and not searched, each once with its reason; true when
// there were any.
bool reportUnreadFolders(void (*print)(std::string_view))
{
    // The caller picks the printer: a list sends this text to its notes, a clean to its ordinary
    // lines. The JSON lines below are written the same way for both.
    const CleanTally& tally = cleanTally();
    if (tally.unreadFolders.empty()) return false;
    const bool one = tally.unreadFolders.size() == 1;
    print("cadclean: " + count(tally.unreadFolders.size(), "folder was", "folders were") +
          " not searched (or not to the end), so what is in " + (one ? "it" : "them") + " may still be there:");
    for (const FolderTrouble& trouble : tally.unreadFolders) {
        LeftoverReason reason;
        // Only an unreadable folder has an error worth asking the kernel about; for the other
        // cases the kind of skip is itself the reason.
        if (trouble.why == NotSearched::unreadable) {
            const RefusalFacts facts =
                factsOfFolderUnread(topFolderOf(trouble.drive), tally.tops.at(trouble.drive), trouble.below);
            reason = reasonFolderUnread(refusalOf(trouble.drive, trouble.error, facts), trouble.below);
        } else {
            reason = reasonFolderSkipped(trouble.why);
        }
        print("  " + shownPath(trouble.drive, trouble.below, ""));
        print("      " + reason.why + ": " + reason.whatToDo);
        if (tally.json) {
            JsonLine line = jsonEvent("unsearched", trouble.drive, linuxPath(trouble.drive, trouble.below, ""));
            addReason(line, trouble.error, reason);
            printJsonLine(line.text());
        }
    }
    return true;
}

// Windows disks not cleaned (or, for a list, not searched), each with its
// reason; true when there were any. Their JSON lines came before the run.
bool reportDisksLeftAlone(void (*print)(std::string_view))
{
    const CleanTally& tally = cleanTally();
    if (tally.disksLeftAlone.empty()) return false;
    // This local hides the count() helper inside the function, which is why singular and plural
    // are chosen by hand here.
    const std::size_t count = tally.disksLeftAlone.size();
    print("cadclean: " + std::to_string(count) + (count == 1 ? " Windows disk was" : " Windows disks were") + " not " +
          (tally.listOnly ? "searched" : "cleaned") + ", so what is on " + (count == 1 ? "it" : "them") +
          " may still be there:");
    for (const DiskLeftAlone& disk : tally.disksLeftAlone) {
        print("  " + printableText(disk.path) + ": not cleaned: " + disk.why);
        if (!disk.whatToDo.empty()) print("      " + disk.whatToDo);
    }
    return true;
}

// `found` is written only for a list and `left` only for a clean, so callers pass 0 for the one
// that doesn't apply. A null `stoppedBy` becomes a JSON null, meaning the run reached its end.
void printSummaryJson(std::string_view mode, std::size_t found, std::size_t left, const char* stoppedBy, int exitCode)
{
    const CleanTally& tally = cleanTally();
    if (!tally.json) return;
    std::string drives = "[";
    for (const auto& [drive, top] : tally.tops) {
        // A size above 1 means something already follows the opening bracket, so the comma goes
        // between objects and never before the first.
        if (drives.size() > 1) drives += ',';
        drives += JsonLine().add("drive", driveName(drive)).addPath("path", top).text();
    }
    drives += ']';
    JsonLine line;
    line.add("event", "summary").add("mode", mode).addRaw("drives", drives);
    line.add("files_scanned", std::int64_t{scanState.filesScanned});
    if (tally.listOnly) line.add("found", static_cast<std::int64_t>(found));
    else line.add("deleted", static_cast<std::int64_t>(totalDeleted())).add("left", static_cast<std::int64_t>(left));
    line.add("unsearched", static_cast<std::int64_t>(tally.unreadFolders.size()));
    line.add("not_cleaned", static_cast<std::int64_t>(tally.disksLeftAlone.size()));
    if (stoppedBy != nullptr) line.add("stopped_by", stoppedBy);
    else line.addRaw("stopped_by", "null");
    line.add("exit_code", std::int64_t{exitCode});
    printJsonLine(line.text());
}

} // namespace

CleanTally& cleanTally()
{
    // Built at the first call and the same object ever after, so references to it stay valid
    // between calls.
    static CleanTally tally;
    return tally;
}

void tallyFileMet(const FileOutcome& outcome)
{
    CleanTally& tally = cleanTally();
    ++tally.met;
    // Recorded before the outcome is looked at: reportClean must read the folder again even when
    // every deletion in it succeeded. The set keeps a folder with many finds to one entry.
    tally.foldersWithFinds.insert({outcome.drive, outcome.below});
    if (outcome.error != 0) {
        // A refused file counts as met but neither as deleted nor as listed. Three files met in a
        // clean with one refused give met 3, deleted 2 and one refusal; a second refusal of the
        // same file replaces the first error.
        tally.refusals[refusalKey(outcome.drive, outcome.below, outcome.name)] = outcome.error;
        return;
    }
    if (!tally.listOnly) {
        ++tally.deleted[outcome.drive];
        noteFileDeleted(printableText(linuxPath(outcome.drive, outcome.below, outcome.name)));
        return;
    }
    ++tally.listed;
}

void tallyFileShown(const FileOutcome& outcome)
{
    const CleanTally& tally = cleanTally();
    // A refused file gets no line here; its reason is worked out when the run is reported.
    if (outcome.error != 0) return;
    const std::string path = linuxPath(outcome.drive, outcome.below, outcome.name);
    if (!tally.listOnly) {
        if (tally.json) printJsonLine(jsonEvent("deleted", outcome.drive, path).text());
        return;
    }
    // JSON takes precedence over the NUL-ended form, and the plain form is the only one made
    // printable.
    if (tally.json) printJsonLine(jsonEvent("found", outcome.drive, path).text());
    else if (tally.nullTerminated) printNullTerminated(path);
    else printLine(printableText(path));
}

void tallyFolderTrouble(const FolderTrouble& trouble)
{
    cleanTally().unreadFolders.push_back(trouble);
}

std::string driveLettersNote()
{
    std::string note;
    // The map is sorted by letter, so c: comes before d: whatever order the drives were added in.
    for (const auto& [drive, top] : cleanTally().tops) {
        if (!note.empty()) note += ", ";
        note += driveName(drive) + " " + printableText(top);
    }
    return note;
}

int reportList()
{
    const CleanTally& tally = cleanTally();
    printNote("cadclean: " + count(tally.listed, "file", "files") + " bearing an infection name in " +
              driveLettersNote() + " (nothing was changed)");
    // Both reports run before the exit code is worked out; called inside the || expression, they
    // would be skipped, and their text lost, as soon as a file was listed.
    const bool unread = reportUnreadFolders(printNote);
    const bool leftAlone = reportDisksLeftAlone(printNote);
    const int exitCode = tally.listed > 0 || unread || leftAlone ? 1 : 0;
    printSummaryJson("list", tally.listed, 0, nullptr, exitCode);
    return exitCode;
}

int reportClean()
{
    const CleanTally& tally = cleanTally();
    struct Leftover {
        char drive;
        std::string path;
        int error;
        LeftoverReason reason;
    };
    // Collected in full before anything is printed, so a stop during the re-reading can still end
    // the function without output.
    std::vector<Leftover> leftovers;
    for (const auto& [drive, below] : tally.foldersWithFinds) {
        // A stop during the re-check (a disk that stopped answering) is
        // reported as the stop it is, never as a clean that ended.
        if (stopSignal() != 0) return 0;
        std::vector<std::string> names;
        int error = 0;
        listFolderAgain(drive, below, bearsInfectionName, names, error);
        for (const std::string& name : names) {
            // The folder as it is now decides what is left; the refusals only supply the error. A
            // name without one, such as a file created again after its deletion, gets 0.
            const auto refusal = tally.refusals.find(refusalKey(drive, below, name));
            const int why = refusal == tally.refusals.end() ? 0 : refusal->second;
            leftovers.push_back({drive, linuxPath(drive, below, name), why, reasonOfFileStaying(drive, why, below, name)});
        }
    }
    // Catches a stop that came while the last folder was being read, which the check at the top of
    // the loop no longer sees.
    if (stopSignal() != 0) return 0;

    printLine("");
    std::string byDrive;
    for (const auto& [drive, top] : tally.tops) {
        if (!byDrive.empty()) byDrive += ", ";
        const auto deleted = tally.deleted.find(drive);
        // A drive where nothing was deleted has no entry in the map and is shown with 0 instead of
        // being left out.
        byDrive += driveName(drive) + " " + printableText(top) + ": " +
                   std::to_string(deleted == tally.deleted.end() ? 0 : deleted->second);
    }
    printLine("cadclean: " + count(totalDeleted(), "file", "files") + " deleted (" + byDrive + ").");
    if (!leftovers.empty()) {
        printLine("cadclean: " + count(leftovers.size(), "file bearing an infection name is", "files bearing an infection name are") +
                  " still there:");
        for (const Leftover& leftover : leftovers) {
            printLine("  " + printableText(leftover.path));
            printLine("      " + leftover.reason.why + ": " + leftover.reason.whatToDo);
            if (tally.json) {
                JsonLine line = jsonEvent("left", leftover.drive, leftover.path);
                addReason(line, leftover.error, leftover.reason);
                printJsonLine(line.text());
            }
        }
    } else if (tally.disksLeftAlone.empty()) {
        printLine("cadclean: no file bearing an infection name is left where any was found.");
    } else {
        printLine("cadclean: no file bearing an infection name is left where any was found on the disks cleaned.");
    }
    const bool unread = reportUnreadFolders(printLine);
    const bool leftAlone = reportDisksLeftAlone(printLine);
    // 0 needs all three: no leftover, no unsearched folder and no disk left alone.
    const int exitCode = leftovers.empty() && !unread && !leftAlone ? 0 : 1;
    printSummaryJson("clean", 0, leftovers.size(), nullptr, exitCode);
    return exitCode;
}

int reportStopped(int signal, int exitCode)
{
    const CleanTally& tally = cleanTally();
    const char* by = stopName(signal);
    // A closed standard output takes no more lines: the notes alone say
    // what was done.
    const bool outputOpen = signal != SIGPIPE;
    const std::string deleted = count(totalDeleted(), "file", "files");
    if (tally.listOnly) {
        printNote(std::string("cadclean: stopped by ") + by + ": the list is incomplete; nothing was changed.");
    } else if (outputOpen) {
        printNote(std::string("cadclean: stopped by ") + by + ": " + deleted + " deleted before the stop (each has its " +
                  (tally.json ? "\"deleted\" line on standard output" : "line in the log above") + "); nothing after it.");
    } else {
        // What read the log may have stopped before its end: the count is here.
        std::string note = std::string("cadclean: stopped by ") + by + " (its reader quit): " + deleted +
                           " deleted before the stop, nothing after it; the last lines may not have been read";
        if (const std::string lost = deletionNotLogged(); !lost.empty())
            note += "; the line of the last one could not be written: " + lost;
        printNote(note);
    }
    // With standard output closed, the JSON lines and the summary have nowhere to go.
    if (!outputOpen) return exitCode;
    reportDisksLeftAlone(printNote);
    // What failed before the stop is left; nothing is read again after a stop.
    if (tally.json)
        for (const auto& [key, error] : tally.refusals) {
            // For "csub\0x" the NUL is at 4: three characters from 1 give "sub", the rest from 5
            // gives "x". A file directly in the drive's folder has the NUL at 1 and an empty
            // folder part.
            const std::size_t end = key.find('\0');
            const std::string below = key.substr(1, end - 1);
            const std::string name = key.substr(end + 1);
            JsonLine line = jsonEvent("left", key[0], linuxPath(key[0], below, name));
            addReason(line, error, reasonOfFileStaying(key[0], error, below, name));
            printJsonLine(line.text());
        }
    // Counts recorded refusals, unlike reportClean, which counts what it finds on reading the
    // folders again.
    const std::size_t left = tally.listOnly ? 0 : tally.refusals.size();
    printSummaryJson(tally.listOnly ? "list" : "clean", tally.listed, left, by, exitCode);
    return exitCode;
}
