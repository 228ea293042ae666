/*
 * Turns the engine's calls on its window into terminal output, all through one shared Terminal
 * state. Log text gathers in `openLine` until a line break sends it out; captions are only stored,
 * and pumpEvents draws them with the folder being read as the progress line. Finished lines go
 * through writeOut, which erases the progress line first so that the two never mix. pumpEvents
 * also hands a stop signal to the caller. setUpTerminal has to come first: until then no progress
 * is drawn.
 */
#include "platform/window_ops.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/linux/display_text.h"
#include "platform/linux/folder_drive.h"
#include "platform/linux/stop_signals.h"
#include "platform/linux/terminal.h"
#include "platform/text_format.h"

namespace {

// At most ten progress lines a second.
constexpr std::uint32_t progressIntervalMs = 100;
// The clock is read once every so many pumps: a scan pumps for every file.
constexpr unsigned pumpsPerClockReading = 16;

struct Terminal {
    TerminalSettings settings;
    std::array<std::string, controlCount> captions;
    std::string openLine;
    bool progressWanted = false;
    bool progressShown = false;
    bool stopDelivered = false;
    unsigned pumpsSinceReading = 0;
    std::uint32_t lastDrawMs = 0;
};

Terminal& terminal()
{
    static Terminal state;
    return state;
}

void eraseProgress()
{
    Terminal& screen = terminal();
    if (!screen.progressShown) return;
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
    screen.progressShown = false;
}

std::size_t terminalColumns()
{
    winsize size {};
    // A width of 0 can be answered too, and drawProgress, which takes one off, would wrap it to a
    // huge number.
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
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
    // `病毒清除成功：12个` becomes `发现病毒：12个`; a caption without the prefix stays as it is.
    if (found.starts_with(cleanedPrefix)) found.replace(0, cleanedPrefix.size(), "发现病毒：");
    return screen.captions[filesLabel] + "  " + found + "  ";
}

void drawProgress()
{
    Terminal& screen = terminal();
    std::string line = countersLine(screen);
    // One column short of the width: a line that fills it would wrap on
    // some terminals, and \r would then go back to the wrong row.
    const std::size_t columns = terminalColumns() - 1;
    const std::size_t used = displayWidth(line);
    // With 80 columns 79 are used: counters 50 wide leave 29 for the end of the folder's path, and
    // counters of 79 or more leave it out.
    if (used >= columns) line = tailInColumns(line, columns);
    else line += tailInColumns(printableText(folderBeingRead()), columns - used);
    std::fputs("\r", stderr);
    std::fputs(line.c_str(), stderr);
    std::fputs("\x1b[K", stderr);
    std::fflush(stderr);
    screen.progressShown = true;
}

void writeOut(std::FILE* stream, std::string_view text)
{
    eraseProgress();
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fputc('\n', stream);
    // Left in the buffer, the line could come out later, on top of a progress line drawn since;
    // without progress the buffer may fill.
    if (stream == stdout && terminal().progressWanted) std::fflush(stdout);
}

void writeLogLine(std::string_view line)
{
    const TerminalSettings& settings = terminal().settings;
    if (settings.copyLine) settings.copyLine(line);
    if (!settings.jsonOnStandardOutput) writeOut(stdout, line);
}

} // namespace

void setUpTerminal(TerminalSettings settings)
{
    Terminal& screen = terminal();
    screen.settings = std::move(settings);
    // Asked of standard error alone, so that progress still shows when the log goes to a file.
    screen.progressWanted = isatty(STDERR_FILENO) == 1;
    screen.captions[filesLabel] = "扫描文件数：0个";
    screen.captions[cleanedLabel] = "病毒清除成功：0个";
    screen.captions[failedLabel] = "病毒清除失败：0个";
}

void finishTerminalOutput()
{
    Terminal& screen = terminal();
    if (!screen.openLine.empty()) {
        writeLogLine(screen.openLine);
        screen.openLine.clear();
    }
    eraseProgress();
    std::fflush(stdout);
}

void printLine(std::string_view text)
{
    const TerminalSettings& settings = terminal().settings;
    if (settings.copyLine) settings.copyLine(text);
    if (settings.jsonOnStandardOutput) {
        std::fflush(stdout);
        writeOut(stderr, text);
        return;
    }
    writeOut(stdout, text);
}

void printJsonLine(std::string_view json)
{
    writeOut(stdout, json);
}

void printNote(std::string_view text)
{
    // What is buffered for standard output comes out first, which keeps the order when both
    // streams share a terminal.
    std::fflush(stdout);
    writeOut(stderr, text);
}

void appendText(Control control, const std::string& text)
{
    Terminal& screen = terminal();
    if (control != logBox || !screen.settings.showLog) return;
    // The engine writes every line break as a text of its own.
    if (text == "\r\n") {
        // An empty `openLine` is written too, as a blank line of the log.
        writeLogLine(screen.openLine);
        screen.openLine.clear();
        return;
    }
    screen.openLine += printableText(text);
}

void setCaption(Control control, const std::string& text)
{
    // The log is cleared at the start of a scan: a terminal keeps what it showed.
    if (control == logBox) return;
    terminal().captions[control] = text;
}

void refreshControl(Control) {}

void pumpEvents()
{
    Terminal& screen = terminal();
    // stopSignal() stays set once a signal has come; the flag keeps the callback to one run and
    // lets later pumps draw again.
    if (stopSignal() != 0 && !screen.stopDelivered) {
        screen.stopDelivered = true;
        if (screen.settings.onStopAsked) screen.settings.onStopAsked();
        return;
    }
    if (!screen.progressWanted || ++screen.pumpsSinceReading < pumpsPerClockReading) return;
    screen.pumpsSinceReading = 0;
    const std::uint32_t now = uptimeMs();
    // Unsigned subtraction holds across the clock's wrap: from 4294967290 to 94 is 100, so a line
    // is drawn.
    if (now - screen.lastDrawMs < progressIntervalMs) return;
    screen.lastDrawMs = now;
    drawProgress();
}

int messageBox(const std::string& text, std::uint32_t, const std::optional<std::string>& caption)
{
    printNote(printableText(caption.value_or("信息：") + text));
    return 0;
}

void exitProgram(std::uint32_t exitCode)
{
    // std::exit does not come back here, so a log line still open has to be written before it.
    finishTerminalOutput();
    std::exit(static_cast<int>(exitCode));
}
