#include "platform/window_ops.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/folder_drives/folder_drive.h"
#include "platform/linux/stop_signals.h"
#include "platform/text_format.h"
#include "scan/scan_reports.h"
#include "ui/terminal/display_text.h"
#include "ui/terminal/terminal.h"

namespace {

// At most ten progress lines a second.
constexpr std::uint32_t progressIntervalMs = 100;
// The clock is read once every so many pumps: a scan pumps for every file.
constexpr unsigned pumpsPerClockReading = 16;

struct Terminal {
    TerminalSettings settings;
    std::array<std::string, controlCount> captions;
    ProgressStyle progress = ProgressStyle::none;
    std::size_t progressColumns = 0;  // of the progress line shown; 0: none shown
    bool lineJustEnded = false;       // the engine's last text was written with its line break
    bool stopDelivered = false;
    unsigned pumpsSinceReading = 0;
    std::uint32_t lastDrawMs = 0;
};

// The terminal's state and both output streams: the main thread and the
// watcher thread write in turn, never into each other's line.
std::mutex terminalLock;

Terminal& terminal()
{
    static Terminal state;
    return state;
}

void eraseProgress()
{
    Terminal& screen = terminal();
    if (screen.progressColumns == 0) return;
    if (screen.progress == ProgressStyle::eraseToEnd) std::fputs("\r\x1b[K", stderr);
    else std::fprintf(stderr, "\r%*s\r", static_cast<int>(screen.progressColumns), "");
    std::fflush(stderr);
    screen.progressColumns = 0;
}

std::size_t terminalColumns()
{
    winsize size {};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col < 2) return 80;
    return size.ws_col;
}

// When only listing, the count the engine keeps as cleaned is the count found.
std::string countersLine(const Terminal& screen)
{
    if (!screen.settings.listing)
        return screen.captions[filesLabel] + "  " + screen.captions[cleanedLabel] + "  " +
               screen.captions[failedLabel] + "  ";
    const std::string_view cleanedPrefix = "病毒清除成功：";
    std::string found = screen.captions[cleanedLabel];
    if (found.starts_with(cleanedPrefix)) found.replace(0, cleanedPrefix.size(), "发现病毒：");
    return screen.captions[filesLabel] + "  " + found + "  ";
}

// `lead` and `tail` are printable text; the tail is cut first, then the
// lead, when the width is short, so that the counters stay.
void drawProgress(std::string_view tail, std::string_view lead = {})
{
    Terminal& screen = terminal();
    if (screen.progress == ProgressStyle::none) return;
    std::string line = countersLine(screen) + std::string(lead);
    // One column short of the width: a line that fills it would wrap on
    // some terminals, and \r would then go back to the wrong row.
    const std::size_t columns = terminalColumns() - 1;
    const std::size_t used = displayWidth(line);
    if (used >= columns) line = tailInColumns(line, columns);
    else line += tailInColumns(tail, columns - used);
    const std::size_t shown = displayWidth(line);
    std::fputs("\r", stderr);
    std::fputs(line.c_str(), stderr);
    if (screen.progress == ProgressStyle::eraseToEnd) std::fputs("\x1b[K", stderr);
    else if (screen.progressColumns > shown)
        std::fprintf(stderr, "%*s", static_cast<int>(screen.progressColumns - shown), "");
    std::fflush(stderr);
    screen.progressColumns = std::max<std::size_t>(shown, 1);
}

// One line, flushed at once. A standard output that takes no more asks the
// scan to stop: no deletion is made whose line could not be written.
void writeOut(std::FILE* stream, std::string_view text)
{
    eraseProgress();
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fputc('\n', stream);
    const bool written = std::fflush(stream) == 0 && std::ferror(stream) == 0;
    if (stream != stdout) return;
    if (written) noteLogWritten();
    else askToStop(SIGPIPE);
}

// The engine's texts that give Windows advice, as the Linux program says them.
std::string_view linuxTextOf(std::string_view text)
{
    // "Deletions failed! Run it again in safe mode!": Linux has no safe mode;
    // the report after the log names each file left, its reason and what to do.
    if (text == failureWarning) return "病毒清理有失败的！";
    return text;
}

bool startsWithAny(std::string_view term, std::initializer_list<std::string_view> prefixes)
{
    for (const std::string_view prefix : prefixes)
        if (term.starts_with(prefix)) return true;
    return false;
}

// A line of the engine's log: to the log file, and to standard output
// unless that carries JSON lines alone.
void writeLogLine(std::string_view line)
{
    const TerminalSettings& settings = terminal().settings;
    if (settings.copyLine) settings.copyLine(line);
    if (!settings.jsonOnStandardOutput) writeOut(stdout, line);
}

} // namespace

ProgressStyle progressStyleFor(bool isTerminal, const char* term)
{
    if (!isTerminal || term == nullptr) return ProgressStyle::none;
    const std::string_view name = term;
    if (name.empty() || name == "dumb") return ProgressStyle::none;
    // Terminals that take ESC [ K (erase to the end of the line), as every
    // VT100-like terminal does; the program reads no terminfo of its own.
    if (startsWithAny(name, {"xterm", "screen", "tmux", "rxvt", "linux", "vt1", "vt2", "vt3", "vt4", "vt5",
                             "ansi", "konsole", "gnome", "alacritty", "kitty", "foot", "st-", "putty", "cygwin",
                             "wezterm", "contour", "eterm", "Eterm", "iterm", "mlterm", "vte", "terminator",
                             "mintty", "ms-terminal", "tilix"}) ||
        name == "st")
        return ProgressStyle::eraseToEnd;
    return ProgressStyle::spaces;
}

void setUpTerminal(TerminalSettings settings)
{
    const std::scoped_lock lock(terminalLock);
    Terminal& screen = terminal();
    screen.settings = std::move(settings);
    screen.progress = progressStyleFor(isatty(STDERR_FILENO) == 1, std::getenv("TERM"));
    screen.captions[filesLabel] = "扫描文件数：0个";
    screen.captions[cleanedLabel] = "病毒清除成功：0个";
    screen.captions[failedLabel] = "病毒清除失败：0个";
}

void finishTerminalOutput()
{
    const std::scoped_lock lock(terminalLock);
    eraseProgress();
    std::fflush(stdout);
}

void printLine(std::string_view text)
{
    const std::scoped_lock lock(terminalLock);
    const TerminalSettings& settings = terminal().settings;
    if (settings.copyLine) settings.copyLine(text);
    writeOut(settings.jsonOnStandardOutput ? stderr : stdout, text);
}

void printJsonLine(std::string_view json)
{
    const std::scoped_lock lock(terminalLock);
    writeOut(stdout, json);
}

void printNote(std::string_view text)
{
    const std::scoped_lock lock(terminalLock);
    writeOut(stderr, text);
}

void printNullTerminated(std::string_view bytes)
{
    const std::scoped_lock lock(terminalLock);
    // The log file is text: the path as it is printed without --null.
    if (terminal().settings.copyLine) terminal().settings.copyLine(printableText(bytes));
    eraseProgress();
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fputc('\0', stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) askToStop(SIGPIPE);
}

void showWaitInProgress(std::string_view waiting, std::string_view folder)
{
    const std::scoped_lock lock(terminalLock);
    drawProgress(folder, waiting);
}

void appendText(Control control, const std::string& text)
{
    const std::scoped_lock lock(terminalLock);
    Terminal& screen = terminal();
    if (control != logBox || !screen.settings.showLog) return;
    // The engine writes each line as one text and every line break as a
    // text of its own. A line is written with its break at once, so that
    // a deletion's line is out before anything else happens; the break
    // the engine sends after it is then already given.
    if (text == "\r\n") {
        if (!screen.lineJustEnded) writeLogLine("");
        screen.lineJustEnded = false;
        return;
    }
    writeLogLine(printableEngineText(linuxTextOf(text)));
    screen.lineJustEnded = true;
}

void setCaption(Control control, const std::string& text)
{
    // The log is cleared at the start of a scan: a terminal keeps what it
    // showed. Without a progress line nothing shows the counters: the two
    // captions of every file are not kept.
    if (control == logBox || terminal().progress == ProgressStyle::none) return;
    const std::scoped_lock lock(terminalLock);
    terminal().captions[control] = text;
}

void setCaptionJoined(Control control, std::initializer_list<std::string_view> parts)
{
    if (control == logBox || terminal().progress == ProgressStyle::none) return;
    setCaption(control, concatText(parts));
}

void refreshControl(Control) {}

void pumpEvents()
{
    Terminal& screen = terminal();
    if (stopSignal() != 0 && !screen.stopDelivered) {
        screen.stopDelivered = true;
        if (screen.settings.onStopAsked) screen.settings.onStopAsked();
        return;
    }
    if (screen.progress == ProgressStyle::none || ++screen.pumpsSinceReading < pumpsPerClockReading) return;
    screen.pumpsSinceReading = 0;
    const std::uint32_t now = uptimeMs();
    if (now - screen.lastDrawMs < progressIntervalMs) return;
    screen.lastDrawMs = now;
    const std::scoped_lock lock(terminalLock);
    drawProgress(printableEngineText(folderBeingRead()));
}

int messageBox(const std::string& text, std::uint32_t, const std::optional<std::string>& caption)
{
    // The failure warning's box advises Windows' safe mode: the report after
    // the log says for each file left why and what to do instead.
    if (text == failureWarning) return 0;
    printNote(printableEngineText(caption.value_or("信息：") + text));
    return 0;
}

void exitProgram(std::uint32_t exitCode)
{
    finishTerminalOutput();
    std::exit(static_cast<int>(exitCode));
}
