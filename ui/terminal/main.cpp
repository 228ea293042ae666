// The Linux clean: the scan engine of the Windows program, on folders
// (mounted Windows disks, say) shown to it as drives c:, d:, ..., with the
// terminal for its window.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/folder_drives/folder_drive.h"
#include "platform/folder_drives/folder_read_ahead.h"
#include "platform/folder_drives/walk_folders.h"
#include "platform/linux/descriptor_limit.h"
#include "platform/linux/private_mounts.h"
#include "platform/linux/stop_signals.h"
#include "scan/directory_walk.h"
#include "ui/terminal/clean_folder_options.h"
#include "ui/terminal/clean_tally.h"
#include "ui/terminal/display_text.h"
#include "ui/terminal/folder_overlap.h"
#include "ui/terminal/infection_names.h"
#include "ui/terminal/kernel_wait_watcher.h"
#include "ui/terminal/log_file.h"
#include "ui/terminal/run_mounts.h"
#include "ui/terminal/stop_messages.h"
#include "ui/terminal/terminal.h"
#include "ui/terminal/top_folder.h"
#include "ui/terminal/windows_disk_folders.h"
#include "ui/window_events.h"

namespace {

// Returned whenever a run ends before the scan starts: wrong arguments, a refused folder or log
// file, or a question not answered with yes.
constexpr int exitWrongUse = 2;

// A destructor, so that each later return from main, refusals included, takes the folder away
// without a call of its own.
struct MountFolderRemoval {
    std::string folder;
    ~MountFolderRemoval() { removePrivateMountFolder(folder); }
};

// A message already printable: its commands are pasted as they are shown.
int wrongUseShown(const std::string& printable)
{
    std::fprintf(stderr, "cadclean: %s\n(cadclean --help says how to use it)\n", printable.c_str());
    return exitWrongUse;
}

int wrongUse(const std::string& message)
{
    // Raw paths and error texts are made printable here, once. A message that holds a command to
    // paste goes to wrongUseShown instead, with only its other parts converted.
    return wrongUseShown(printableText(message));
}

bool askToDelete(const std::vector<TopFolder>& tops)
{
    std::string folders;
    for (const TopFolder& top : tops) folders += (folders.empty() ? "" : ", ") + printableText(top.path);
    std::fprintf(stderr,
                 "Every file in %s and below %s named like an AutoCAD virus file will be DELETED,\n"
                 "with no copy kept (cadclean --list shows them first).\nType yes to go on: ",
                 folders.c_str(), tops.size() == 1 ? "it" : "them");
    // Read byte by byte, so nothing after the line break is taken from standard input. Only
    // exactly yes counts: "Yes", "y" and "yes " all mean no. The end of input closes the answer as
    // a line break does.
    std::string answer;
    char byte = 0;
    while (read(STDIN_FILENO, &byte, 1) == 1 && byte != '\n') answer += byte;
    return answer == "yes";
}

} // namespace

int main(int argc, char** argv)
{
    // This text is true only while no scan has begun, so catchStopSignals must take over before
    // the scan starts.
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

    if (options.names) {
        // A string_view need not end in a zero byte, so its length is passed as the precision.
        for (const std::string_view name : distinctInfectionNames())
            std::printf("%.*s\n", static_cast<int>(name.size()), name.data());
        return 0;
    }

    std::vector<TopFolder> tops;
    std::vector<DiskLeftAlone> disksLeftAlone;
    std::vector<std::string> remountCommands;
    RunMounts runMounts;
    if (options.mountForRun) {
        // Done before the disks are looked up, so that the new mounts are there to be found. What
        // could not be mounted is handed to that lookup through leftAlone.
        runMounts = mountForThisRun(options.listOnly);
        if (!runMounts.error.empty()) return wrongUse(runMounts.error + "; nothing was changed");
    }
    // The run's own mounts go with the process; their folder is taken away at the end.
    const MountFolderRemoval removal {runMounts.folder};
    if (options.allWindowsDisks) {
        WindowsDiskFolders disks = windowsDiskFolders(
            {options.listOnly, options.oneFileSystem, options.json, options.hibernatedOk, runMounts.leftAlone});
        if (disks.folders.empty()) {
            std::string why = "no Windows disk to clean is mounted";
            if (!disks.leftAlone.empty()) why += " (" + std::to_string(disks.leftAlone.size()) + " left alone, named above)";
            if (const std::string note = unreadableNote(disks.unreadable); !note.empty()) why += "; " + note;
            return wrongUse(why + "; nothing was changed");
        }
        if (disks.folders.size() > mostFolders)
            return wrongUse(std::to_string(disks.folders.size()) + " Windows disks: at most " +
                            std::to_string(mostFolders) + " in one run; give them as folders, a part at a time");
        // The disks come first in tops, so the remount command at an index belongs to the folder
        // at the same index. Folders given by name are appended behind them and have no command;
        // putting one in front would pair commands with the wrong drives.
        tops = std::move(disks.folders);
        disksLeftAlone = std::move(disks.leftAlone);
        remountCommands = std::move(disks.remountCommands);
    }
    // Short of descriptors, folder after folder would fail with EMFILE:
    // the soft limit is raised as far as the hard one allows, and a clean
    // that still cannot have what it needs is refused, saying what to set.
    const std::size_t needed = descriptorsForDrives(tops.size() + options.folders.size());
    if (const DescriptorLimit limit = raiseDescriptorLimit(needed); limit.now < needed)
        return wrongUse("only " + std::to_string(limit.now) + " files may be open at once (ulimit -n), and " +
                        std::to_string(tops.size() + options.folders.size()) + (tops.size() + options.folders.size() == 1 ? " folder needs " : " folders need ") +
                        std::to_string(needed) + ": run ulimit -n " + std::to_string(needed) +
                        " (or more) first; nothing was changed");
    for (const std::string& folder : options.folders) {
        // The entry is stored even when opening failed, since its error text is what the next line
        // reports.
        tops.push_back(openTopFolder(folder));
        if (!tops.back().error.empty()) return wrongUse(tops.back().error);
        // A clean where Windows sleeps is undone, or worse, when it wakes.
        if (options.listOnly || options.hibernatedOk) continue;
        if (const std::optional<MountedFileSystem> mount = hibernatedMountOf(tops.back().fd.get())) {
            const DiskLeftAlone disk = hibernatedDisk(mount->mountPoint, mount->source);
            // Only the path is converted: the advice may hold a command to paste, which must reach
            // the user unchanged.
            return wrongUseShown(printableText(tops.back().path) + ": refused: " + disk.why + "; " + disk.whatToDo);
        }
    }
    std::vector<OpenedFolder> opened;
    // These entries point into tops, so tops must not grow from here until the overlap test is
    // done. That test also needs the descriptors in place, before they move into the drives.
    for (const TopFolder& top : tops) opened.push_back({&top.fd, top.path});
    if (const std::string overlap = overlappingFolders(opened, options.oneFileSystem); !overlap.empty())
        return wrongUse(overlap + "; nothing was changed");
    // The log is checked before the question and made only after a yes:
    // answering no leaves nothing behind.
    std::vector<int> topFolders;
    // Borrowed numbers, owned first by tops and later by the drives. They are used again for the
    // default number of read-ahead threads, so the owners must keep them open until then.
    for (const TopFolder& top : tops) topFolders.push_back(top.fd.get());
    if (!options.logFile.empty())
        if (const std::string trouble = checkLogFile(options.logFile, topFolders); !trouble.empty())
            return wrongUse("--log: " + trouble + "; nothing was changed");
    if (!options.listOnly && !options.confirmed) {
        // With standard input from a pipe or file nobody can answer, so a script has to give --yes
        // rather than feed in a line.
        if (isatty(STDIN_FILENO) != 1) return wrongUse("not confirmed: run again with --yes, or in a terminal");
        if (!askToDelete(tops)) {
            std::fputs("cadclean: nothing was changed\n", stderr);
            return exitWrongUse;
        }
    }
    if (!options.logFile.empty())
        if (const std::string trouble = openLogFile(options.logFile, topFolders); !trouble.empty())
            return wrongUse("--log: " + trouble + "; nothing was changed");

    CleanTally& tally = cleanTally();
    tally.listOnly = options.listOnly;
    tally.json = options.json;
    tally.nullTerminated = options.nullTerminated;
    tally.disksLeftAlone = std::move(disksLeftAlone);
    for (std::size_t index = 0; index < tops.size(); ++index) {
        // The letter is the first character of the root at this index. It is the key for the path,
        // the descriptor and the remount command alike, which is how a report on a drive finds its
        // folder again.
        const char letter = driveRoots[index][0];
        tally.tops[letter] = tops[index].path;
        // The tally gets a descriptor of its own. The duplicate must be made before the original
        // is moved into the drive a few lines down, or there would be nothing left to copy.
        tally.topFolders[letter] = UniqueFd(fcntl(tops[index].fd.get(), F_DUPFD_CLOEXEC, 0));
        // The list may be shorter than tops, and is empty when no Windows disks were looked up, so
        // such drives get no entry.
        if (index < remountCommands.size()) tally.remountCommands[letter] = remountCommands[index];
        FolderDrive drive;
        drive.top = std::move(tops[index].fd);
        drive.rules.oneFileSystem = options.oneFileSystem;
        drive.listOnly = options.listOnly;
        // The drive reports through these functions what it meets while the scan runs, which is
        // why the tally is filled in before the first drive is mounted.
        drive.fileMet = tallyFileMet;
        drive.fileShown = tallyFileShown;
        drive.folderTroubled = tallyFolderTrouble;
        drive.openat2Refused = [](int error) {
            printNote(printableText(std::string("cadclean: openat2 is refused here (") + std::strerror(error) +
                                    ": a sandbox's filter or an older kernel); every folder is opened name by name"
                                    " instead, as safely, a little more slowly"));
        };
        mountFolderDrive(letter, std::move(drive));
    }
    // From here on a first stop signal is noted and asked for through stopSignal below, so that
    // the run can still report what it did. A second one goes to reportSecondStopSignal.
    catchStopSignals(reportSecondStopSignal);
    TerminalSettings terminalSettings;
    terminalSettings.showLog = !options.listOnly;
    terminalSettings.listing = options.listOnly;
    terminalSettings.onStopAsked = onStopClicked;
    terminalSettings.jsonOnStandardOutput = options.json;
    if (logFileOpen()) {
        // Set before the settings are moved into setUpTerminal. The header lines are written
        // directly and before that call, so they stand ahead of any copied output.
        terminalSettings.copyLine = writeLogFileLine;
        writeLogFileLine("--------------------------------------------------------------------------------");
        writeLogFileLine("cadclean " CADCLEAN_VERSION ", " + std::string(options.listOnly ? "list" : "clean") +
                         " started " + logFileTimestamp() + ": " + driveLettersNote());
    }
    setUpTerminal(std::move(terminalSettings));
    if (!options.listOnly) {
        const std::string note = "cadclean: in the log, " + driveLettersNote() +
                                 ". No Windows program runs from a mounted disk, so there is none to end:"
                                 " the log's process lines say none runs.";
        printNote(note);
        // The note is written to the log separately, under the same condition as the header, so
        // the log too explains its drive letters.
        if (logFileOpen()) writeLogFileLine(note);
    }

    int exitCode = 0;
    {
        // Up to the end of the re-check, which reads folders again on disks
        // that may have stopped answering.
        const KernelWaitWatcher watcher(tally.tops);
        {
            // Gathers the letters into one text, such as "cd" for drives c: and d:.
            std::string letters;
            for (const auto& [letter, path] : tally.tops) letters += letter;
            // Lives in the inner block, so read-ahead has ended before the output is finished and
            // the re-check begins.
            const FolderReadAhead readAhead(letters, options.threads.value_or(defaultReadAheadThreads(topFolders)));
            // The terminal stands in for the window: the engine gets the same two events, window
            // created and then scan clicked, in that order.
            onMainWindowCreated();
            onScanClicked();
        }
        finishTerminalOutput();
        if (stopSignal() == 0) exitCode = options.listOnly ? reportList() : reportClean();
        // Asked a second time because a stop can arrive during the report itself. Its exit code
        // then replaces the one just set, so a run cut short there doesn't end as a finished one.
        if (const int signal = stopSignal(); signal != 0) exitCode = reportStopped(signal, exitCodeForSignal(signal));
    }
    if (logFileOpen()) {
        writeLogFileLine("cadclean ended " + logFileTimestamp() + ", exit code " + std::to_string(exitCode));
        // Asked after the closing line is written, so that a failure on that very line is told as
        // well.
        if (const std::string trouble = logFileTrouble(); !trouble.empty())
            printNote("cadclean: the log file is incomplete: " + printableText(trouble));
    }
    return exitCode;
}
