#include "ui/terminal/clean_tally.h"

#include <signal.h>
#include <unistd.h>

#include <string_view>
#include <utility>

#include "platform/linux/display_text.h"
#include "platform/linux/drive_path.h"
#include "platform/linux/refusal_facts.h"
#include "platform/linux/stop_signals.h"
#include "platform/linux/terminal.h"
#include "platform/text_format.h"
#include "scan/infection_removal.h"
#include "ui/terminal/leftover_reasons.h"

namespace {

std::string shownPath(std::string_view below, std::string_view name)
{
    return printableText(joinBelow(cleanTally().top, below, name));
}

std::string refusalKey(std::string_view below, std::string_view name)
{
    std::string key(below);
    key += '\0';
    key += name;
    return key;
}

bool bearsInfectionName(std::string_view name)
{
    for (const char* infectionName : infectionNameList)
        if (compareText(name, infectionName, false) == 0) return true;
    return false;
}

std::string count(std::size_t number, std::string_view one, std::string_view many)
{
    return std::to_string(number) + " " + std::string(number == 1 ? one : many);
}

Refusal refusalOf(int error, RefusalFacts facts)
{
    return {error, std::move(facts), cleanTally().top, geteuid()};
}

// Folders met and not searched, each once with its reason; true when
// there were any.
bool reportUnreadFolders(void (*print)(std::string_view))
{
    const CleanTally& tally = cleanTally();
    if (tally.unreadFolders.empty()) return false;
    print("cadclean: " + count(tally.unreadFolders.size(), "folder was", "folders were") +
          " not searched (or not to the end), so what is in them may still be there:");
    for (const FolderTrouble& trouble : tally.unreadFolders) {
        LeftoverReason reason;
        if (trouble.why == NotSearched::unreadable) {
            const RefusalFacts facts = factsOfFolderUnread(tally.topFolder.get(), tally.top, trouble.below);
            reason = reasonFolderUnread(refusalOf(trouble.error, facts), trouble.below);
        } else {
            reason = reasonFolderSkipped(trouble.why);
        }
        print("  " + printableText(joinBelow(tally.top, trouble.below, "")));
        print("      " + reason.why + ": " + reason.whatToDo);
    }
    return true;
}

} // namespace

CleanTally& cleanTally()
{
    static CleanTally tally;
    return tally;
}

void tallyFileMet(const FileOutcome& outcome)
{
    CleanTally& tally = cleanTally();
    ++tally.met;
    tally.foldersWithFinds.insert(outcome.below);
    if (outcome.error != 0) {
        tally.refusals[refusalKey(outcome.below, outcome.name)] = outcome.error;
        return;
    }
    if (!tally.listOnly) {
        ++tally.deleted;
        noteFileDeleted(shownPath(outcome.below, outcome.name));
    } else if (tally.nullTerminated) {
        printNullTerminated(joinBelow(tally.top, outcome.below, outcome.name));
    } else {
        printLine(shownPath(outcome.below, outcome.name));
    }
}

void tallyFolderTrouble(const FolderTrouble& trouble)
{
    cleanTally().unreadFolders.push_back(trouble);
}

int reportList()
{
    const CleanTally& tally = cleanTally();
    const std::size_t listed = tally.met - tally.refusals.size();
    printNote("cadclean: " + count(listed, "file", "files") + " bearing an infection name in " +
              printableText(tally.top) + " (nothing was changed)");
    const bool unread = reportUnreadFolders(printNote);
    return listed > 0 || unread ? 1 : 0;
}

int reportClean()
{
    const CleanTally& tally = cleanTally();
    struct Leftover {
        std::string path;
        LeftoverReason reason;
    };
    std::vector<Leftover> leftovers;
    for (const std::string& below : tally.foldersWithFinds) {
        std::vector<std::string> names;
        int error = 0;
        listFolderAgain(below, bearsInfectionName, names, error);
        for (const std::string& name : names) {
            const auto refusal = tally.refusals.find(refusalKey(below, name));
            const int why = refusal == tally.refusals.end() ? 0 : refusal->second;
            const Refusal asked = refusalOf(why, factsOfFileStaying(tally.topFolder.get(), below, name));
            leftovers.push_back({shownPath(below, name), reasonFileStays(asked, name)});
        }
    }

    printLine("");
    printLine("cadclean: d: in the log above is " + printableText(tally.top) + ". " +
              count(tally.deleted, "file", "files") + " deleted.");
    if (!leftovers.empty()) {
        printLine("cadclean: " + count(leftovers.size(), "file bearing an infection name is", "files bearing an infection name are") +
                  " still there:");
        for (const Leftover& leftover : leftovers) {
            printLine("  " + leftover.path);
            printLine("      " + leftover.reason.why + ": " + leftover.reason.whatToDo);
        }
    } else {
        printLine("cadclean: no file bearing an infection name is left where any was found.");
    }
    const bool unread = reportUnreadFolders(printLine);
    return leftovers.empty() && !unread ? 0 : 1;
}

void reportStopped(int signal)
{
    const CleanTally& tally = cleanTally();
    const std::string by = stopName(signal);
    if (tally.listOnly) {
        printNote("cadclean: stopped by " + by + ": the list is incomplete; nothing was changed.");
        return;
    }
    const std::string deleted = count(tally.deleted, "file", "files");
    if (signal != SIGPIPE) {
        printNote("cadclean: stopped by " + by + ": " + deleted +
                  " deleted before the stop (each has its line in the log above); nothing after it.");
        return;
    }
    // What read the log may have stopped before its end: the count is here.
    std::string note = "cadclean: stopped by " + by + " (its reader quit): " + deleted +
                       " deleted before the stop, nothing after it; the log's last lines may not have been read";
    if (const std::string lost = deletionNotLogged(); !lost.empty())
        note += "; the line of the last one could not be written: " + lost;
    printNote(note);
}
