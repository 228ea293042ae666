// The Linux clean: the scan engine of the Windows program, on a folder
// (a mounted Windows disk, say) shown to it as drive d:, with the terminal
// for its window.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/linux/display_text.h"
#include "platform/linux/folder_drive.h"
#include "platform/linux/kernel_wait.h"
#include "platform/linux/stop_signals.h"
#include "platform/linux/terminal.h"
#include "ui/terminal/clean_folder_options.h"
#include "ui/terminal/clean_tally.h"
#include "ui/terminal/top_folder.h"
#include "ui/window_events.h"

namespace {

constexpr int exitWrongUse = 2;

int wrongUse(const std::string& message)
{
    std::fprintf(stderr, "cadclean: %s\n(cadclean --help says how to use it)\n", printableText(message).c_str());
    return exitWrongUse;
}

bool askToDelete(const std::string& folder)
{
    std::fprintf(stderr,
                 "Every file in %s and below it named like an AutoCAD virus file will be DELETED,\n"
                 "with no copy kept (cadclean --list FOLDER shows them first).\nType yes to go on: ",
                 printableText(folder).c_str());
    std::string answer;
    char byte = 0;
    while (read(STDIN_FILENO, &byte, 1) == 1 && byte != '\n') answer += byte;
    return answer == "yes";
}

} // namespace

int main(int argc, char** argv)
{
    endOnStopSignal("\ncadclean: stopped; nothing was changed\n");
    const ParsedCommandLine parsed = parseCleanFolderArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) return wrongUse(parsed.error);
    const CleanFolderOptions& options = parsed.options;
    if (options.help) {
        std::fputs(cleanFolderUsage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts("cadclean " CADCLEAN_VERSION);
        return 0;
    }

    TopFolder top = openTopFolder(options.folder);
    if (!top.error.empty()) return wrongUse(top.error);
    if (!options.listOnly && !options.confirmed) {
        if (isatty(STDIN_FILENO) != 1) return wrongUse("not confirmed: run again with --yes, or in a terminal");
        if (!askToDelete(top.path)) {
            std::fputs("cadclean: nothing was changed\n", stderr);
            return exitWrongUse;
        }
    }

    CleanTally& tally = cleanTally();
    tally.top = top.path;
    tally.topFolder = UniqueFd(fcntl(top.fd.get(), F_DUPFD_CLOEXEC, 0));
    tally.listOnly = options.listOnly;
    tally.nullTerminated = options.nullTerminated;
    FolderDrive drive;
    drive.top = std::move(top.fd);
    drive.rules.oneFileSystem = options.oneFileSystem;
    drive.listOnly = options.listOnly;
    drive.fileMet = tallyFileMet;
    drive.folderTroubled = tallyFolderTrouble;
    drive.noted = [](const std::string& note) { printNote(printableText(note)); };
    mountFolderDrive(std::move(drive));
    catchStopSignals();
    setUpTerminal({.showLog = !options.listOnly, .listing = options.listOnly, .onStopAsked = onStopClicked});
    if (!options.listOnly)
        printNote("cadclean: d: in the log is " + printableText(tally.top) +
                  ". No Windows program runs from a mounted disk, so there is none to end:"
                  " the log's process lines say none runs.");

    {
        const KernelWaitWatcher watcher(tally.top);
        onMainWindowCreated();
        onScanClicked();
    }
    finishTerminalOutput();

    if (const int signal = stopSignal(); signal != 0) {
        reportStopped(signal);
        return exitCodeForSignal(signal);
    }
    return options.listOnly ? reportList() : reportClean();
}
